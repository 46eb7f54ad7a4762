#pragma once

// Running store tasks in a benchmark: a failure ends the benchmark with its text.

#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pagecontext.h"

#include <algorithm>
#include <cstdio>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <vector>

namespace mirvo::bench {

template <typename T> QCoro::Task<T> orDie(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            co_return co_await std::move(task);
    } catch (const store::DatabaseError& error) {
        qFatal("%s", qPrintable(error.message()));
    }
}

template <typename T> T run(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(orDie(std::move(task)));
}

// How long one run of the task `make()` returns takes.
template <typename Make> double millisecondsOnce(Make make)
{
    QElapsedTimer timer;
    timer.start();
    run(make());
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median of `runs` runs, after one that warms the caches.
template <typename Make> double medianMilliseconds(int runs, Make make)
{
    run(make());
    std::vector<double> times(std::size_t(std::max(runs, 1)));
    for (double& time : times)
        time = millisecondsOnce(make);
    std::ranges::sort(times);
    return times[times.size() / 2];
}

// A new store file in a temporary folder, its event bus, and the main page that opens and
// initialises it on its first `page.openDatabase()`.
struct BenchStore
{
    QTemporaryDir dir;
    store::DatabaseBridge db;
    store::EventBus bus;
    store::PageContext page{
        QStringLiteral("main"), store::PageContext::OpenMode::Initialise, {db, bus, {}, dir.path()}};

    BenchStore() { db.open(dir.filePath(QStringLiteral("mirvo.db"))); }
};

inline void print(const char* what, double ms)
{
    std::printf("  %-52s %9.2f ms\n", what, ms);
    std::fflush(stdout);
}

} // namespace mirvo::bench
