#pragma once

// Helpers for tests that run the store against a real SQLite file.

#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pagecontext.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <memory>

namespace mirvo::testing {

// The failure text of a task, caught inside a coroutine (waitFor hangs on a task that throws).
template<typename T>
QCoro::Task<QString> caught(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const store::DatabaseError& error) {
        co_return error.message();
    }
    co_return QString();
}

template<typename T>
QString failureOf(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(caught(std::move(task)));
}

template<typename T>
T wait(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

// One process's worth of store plumbing on a file: a bridge, a bus and a page.
struct StoreFixture
{
    explicit StoreFixture(const QString& folder,
                          store::PageContext::OpenMode mode = store::PageContext::OpenMode::Initialise,
                          store::EventBus* sharedBus = nullptr)
        : bus(sharedBus ? sharedBus : &ownBus)
    {
        db.open(folder + QStringLiteral("/mirvo.db"));
        page = std::make_unique<store::PageContext>(QStringLiteral("main"), mode,
                                                    store::PageContext::Services{db, *bus, {}, folder});
    }

    store::DatabaseBridge& open() { return *wait(page->openDatabase()); }

    qint64 count(const QString& sql)
    {
        return wait(db.select(sql)).first().values().first().toLongLong();
    }

    store::DatabaseBridge db;
    store::EventBus ownBus;
    store::EventBus* bus;
    std::unique_ptr<store::PageContext> page;
};

} // namespace mirvo::testing
