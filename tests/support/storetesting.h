#pragma once

// Support for tests that run the store against real SQLite files.

#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pagecontext.h"

#include <memory>
#include <optional>
#include <QCoro/QCoroTask>
#include <QTest>

namespace mirvo::testing {

// The outcome of a task, its failure caught inside a coroutine: QCoro::waitFor hangs on
// a task that throws. (Not std::expected: as a coroutine's result GCC 12 trips over it.)
template <typename T> struct Outcome
{
    T value{};
    std::optional<QString> error;
};
template <> struct Outcome<void>
{
    std::optional<QString> error;
};

template <typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome.value = co_await std::move(task);
    } catch (const store::DatabaseError& error) {
        outcome.error = error.message();
    }
    co_return outcome;
}

// The failure text of a task, or empty when it succeeds.
template <typename T> QString failureOf(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(settle(std::move(task))).error.value_or(QString());
}

// Waits for the task; a failure fails the test.
template <typename T> T doneAt(QCoro::Task<T>&& task, const char* file, int line)
{
    auto outcome = QCoro::waitFor(settle(std::move(task)));
    if (outcome.error)
        QTest::qFail(qPrintable(*outcome.error), file, line);
    if constexpr (!std::is_void_v<T>)
        return std::move(outcome.value);
}
#define DONE(task) ::mirvo::testing::doneAt(task, __FILE__, __LINE__)

template <typename T> T wait(QCoro::Task<T>&& task)
{
    return doneAt(std::move(task), __FILE__, __LINE__);
}

// A store file with the schema and the built-in libraries, made once per test process.
// Copying it is far faster than seeding every test's file anew.
[[nodiscard]] QString seededStoreFile();

// Puts a copy of the seeded file at `folder`/mirvo.db.
void copySeededStore(const QString& folder);

// One process's worth of store plumbing on a file: a bridge, a bus and a page. With
// `seeded` the file starts as a copy of the seeded one; the page still initialises it.
struct StoreFixture
{
    explicit StoreFixture(const QString& folder,
        store::PageContext::OpenMode mode = store::PageContext::OpenMode::Initialise,
        store::EventBus* sharedBus = nullptr, bool seeded = true);

    store::DatabaseBridge& open() { return *wait(page->openDatabase()); }
    qint64 count(const QString& sql);

    store::DatabaseBridge db;
    store::EventBus ownBus;
    store::EventBus* bus;
    std::unique_ptr<store::PageContext> page;
};

} // namespace mirvo::testing
