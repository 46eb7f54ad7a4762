/*
 * Starts a page object's first load from the event loop and turns failed coroutines into text
 * through failureText(). Operations called from QML pass through answer(), which logs and emits
 * failed(); detached ones pass through runDetached(), which only logs.
 */
#include "store/pagebound.h"

Q_LOGGING_CATEGORY(lcStore, "mirvo.store")

namespace mirvo::store {

QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

PageBound::PageBound(QObject* parent)
    : QObject(parent)
{
    scheduleStart();
}

PageBound::PageBound(PageContext& page, QObject* parent)
    : QObject(parent)
    , m_page(&page)
{
    scheduleStart();
}

void PageBound::scheduleStart()
{
    // Queued because start() is pure virtual here: called directly from the constructor, it would
    // run before the subclass part exists.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_started = true;
            start();
        },
        Qt::QueuedConnection);
}

PageContext& PageBound::page()
{
    return PageContext::pageOf(this, m_page);
}

QCoro::Task<QVariant> PageBound::answer(QCoro::Task<QVariant> task)
{
    // The object may be destroyed while the task is suspended; the failure is then still logged,
    // but no signal is emitted.
    const QPointer guard(this);
    std::exception_ptr failure;
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    const QString message = failureText(failure);
    qCWarning(lcStore).noquote() << "operation failed:" << message;
    if (guard)
        emit failed(message);
    co_return QVariant();
}

void runDetached(QCoro::Task<> task, QString what)
{
    // Task and text are parameters, not captures, so the coroutine frame keeps them after the
    // lambda object is gone.
    [](QCoro::Task<> task, QString what) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            qCWarning(lcStore).noquote() << what << "failed:" << failureText(failure);
    }(std::move(task), std::move(what));
}

} // namespace mirvo::store
