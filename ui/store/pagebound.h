#pragma once

#include "store/pagecontext.h"

#include <QCoro/QCoroQmlTask>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace mirvo::store {

// The text of a failure of any kind, for logs and for QML.
[[nodiscard]] QString failureText(const std::exception_ptr& failure);

// Base of the page's access objects. Made from QML, an object finds its page through its
// engine; made from C++, it is given one. Either way its first load starts from the
// event loop, once the object is fully set up.
//
// C++ awaits the operations (`...Async`); QML calls the plain names, which answer with a
// QmlTask: the result, or undefined together with failed() when the operation fails.
class PageBound : public QObject
{
    Q_OBJECT

public:
    explicit PageBound(QObject* parent = nullptr);
    explicit PageBound(PageContext& page, QObject* parent = nullptr);

signals:
    // An operation started from QML failed; `message` says why.
    void failed(const QString& message);

protected:
    // The first load. Failures are the subclass's to record; nothing may escape.
    virtual void start() = 0;

    // Whether the first load has been started (a later change of binding reloads).
    [[nodiscard]] bool started() const { return m_started; }

    // Throws DatabaseError when the object belongs to no page.
    [[nodiscard]] PageContext& page();

    template <typename T> QCoro::QmlTask forQml(QCoro::Task<T> task)
    {
        return answer(asVariant(std::move(task)));
    }

private:
    template <typename T> static QCoro::Task<QVariant> asVariant(QCoro::Task<T> task)
    {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return QVariant();
        } else {
            co_return QVariant::fromValue(co_await std::move(task));
        }
    }
    QCoro::Task<QVariant> answer(QCoro::Task<QVariant> task);
    void scheduleStart();

    PageContext* m_page = nullptr;
    bool m_started = false;
};

// Starts a detached task and leaves it running; a failure of any kind is logged, never
// thrown into the event loop.
void runDetached(QCoro::Task<> task, QString what);

// Starts an access object's load in the background; a failure leaves the object as it
// was and is logged.
template <typename Store> void loadInBackground(Store* store)
{
    runDetached(store->refreshAsync(),
        QStringLiteral("loading %1").arg(QString::fromLatin1(store->metaObject()->className())));
}

} // namespace mirvo::store
