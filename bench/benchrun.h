#pragma once

// Running store tasks in a benchmark: a failure ends the benchmark with its text.

#include "store/databasebridge.h"

#include <QCoro/QCoroTask>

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

} // namespace mirvo::bench
