#include "platform/quitrequests.h"

#include <atomic>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QSemaphore>
#include <windows.h>

namespace mirvo::platform {

namespace {

std::atomic<QuitRequests*> current = nullptr;
// Released once the object is gone, that is after the application's destructors ran.
QSemaphore finished;

// Runs on a thread of its own. After a close, logoff or shutdown event returns, the system
// ends the process: wait there for the quit to finish (the system allows about five seconds).
BOOL WINAPI onConsoleEvent(DWORD event)
{
    QuitRequests* requests = current.load();
    if (!requests)
        return FALSE;
    QMetaObject::invokeMethod(
        requests, [requests] { emit requests->quitRequested(); }, Qt::QueuedConnection);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        finished.tryAcquire(1, 4500);
    return TRUE;
}

} // namespace

// The end of the session reaches a window program as WM_QUERYENDSESSION (Qt answers it;
// Mirvo never objects) and then WM_ENDSESSION, after which the system may end the process
// at any time. Every write is committed by then; the quit starts here.
struct QuitRequests::Native : QAbstractNativeEventFilter
{
    explicit Native(QuitRequests& owner)
        : owner(owner)
    { }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const auto* msg = static_cast<const MSG*>(message);
        // Every top-level window gets the message: act on the first.
        if (msg->message == WM_ENDSESSION && msg->wParam && !ending) {
            ending = true;
            emit owner.quitRequested();
        }
        return false;
    }

    QuitRequests& owner;
    bool ending = false;
};

QuitRequests::QuitRequests(QObject* parent)
    : QObject(parent)
    , m_native(std::make_unique<Native>(*this))
{
    QuitRequests* none = nullptr;
    if (!current.compare_exchange_strong(none, this))
        return;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    QCoreApplication::instance()->installNativeEventFilter(m_native.get());
}

QuitRequests::~QuitRequests()
{
    QuitRequests* self = this;
    if (!current.compare_exchange_strong(self, nullptr))
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_native.get());
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    finished.release();
}

} // namespace mirvo::platform
