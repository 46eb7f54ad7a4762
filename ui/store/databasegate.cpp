/*
 * Waits for the page's database to open, turns a DatabaseError into text, and signals both results
 * at once.
 */
#include "store/databasegate.h"

namespace mirvo::store {

void DatabaseGate::start()
{
    // The pointer is a parameter, so it lives in the coroutine's frame.
    [](QPointer<DatabaseGate> self) -> QCoro::Task<> { co_await self->refreshAsync(); }(this);
}

QCoro::Task<> DatabaseGate::refreshAsync()
{
    const QPointer guard(this);
    QString error;
    try {
        co_await page().openDatabase();
    } catch (const DatabaseError& failure) {
        error = failure.message();
    }
    if (!guard)
        co_return;
    m_ready = error.isEmpty();
    m_error = error;
    emit stateChanged();
}

} // namespace mirvo::store
