/*
 * Polls the shell on a timer to learn whether something full-screen is running, then finds the
 * screen from the foreground window's monitor. Each tick hands its answer to report(), which emits
 * only on a change.
 */
#include "platform/fullscreenwatch.h"

#include <QTimer>

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace mirvo::platform {

namespace {

constexpr int checkIntervalMs = 1000;

// The shell has no event for this: its notification state is asked once a second.
class ShellFullScreenWatch final : public FullScreenWatch
{
public:
    explicit ShellFullScreenWatch(QObject* parent)
        : FullScreenWatch(parent)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { report(fullScreenScreen()); });
        m_timer.start(checkIntervalMs);
        // Fills screen() at once instead of after the first interval.
        report(fullScreenScreen());
    }

private:
    static QRect fullScreenScreen()
    {
        QUERY_USER_NOTIFICATION_STATE state{};
        if (FAILED(SHQueryUserNotificationState(&state)))
            return {};
        // Other states, such as QUNS_NOT_PRESENT for a locked session, count as not full-screen.
        if (state != QUNS_BUSY && state != QUNS_RUNNING_D3D_FULL_SCREEN && state != QUNS_PRESENTATION_MODE)
            return {};
        MONITORINFO info{};
        // GetMonitorInfoW fails unless the size is set beforehand.
        info.cbSize = sizeof(info);
        const HWND front = GetForegroundWindow();
        if (!front || !GetMonitorInfoW(MonitorFromWindow(front, MONITOR_DEFAULTTOPRIMARY), &info))
            return {};
        const RECT& r = info.rcMonitor;
        // The monitor's centre stands for it: edges at 1920 and 3840 give x = 2880.
        return screenAtNativePoint(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    QTimer m_timer;
};

} // namespace

std::unique_ptr<FullScreenWatch> FullScreenWatch::create(QObject* parent)
{
    return std::make_unique<ShellFullScreenWatch>(parent);
}

} // namespace mirvo::platform
