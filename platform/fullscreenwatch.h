#pragma once

#include <memory>
#include <QObject>
#include <QRect>

namespace mirvo::platform {

// Reports whether the window in front fills a screen. On X11 it follows the window
// manager's _NET_ACTIVE_WINDOW and _NET_WM_STATE by property-change events; on Windows it
// asks the shell's notification state. A platform it cannot watch never reports.
class FullScreenWatch : public QObject
{
    Q_OBJECT

public:
    [[nodiscard]] static std::unique_ptr<FullScreenWatch> create(QObject* parent = nullptr);

    // The geometry (as QScreen::geometry()) of the screen a full-screen window in front
    // covers; empty while the window in front is not full-screen.
    [[nodiscard]] QRect screen() const { return m_screen; }

signals:
    void changed(const QRect& screen);

protected:
    using QObject::QObject;
    void report(const QRect& screen);

private:
    QRect m_screen;
};

// The geometry of the screen that holds `nativeCentre`, a point in the window system's
// pixels; empty when no screen does.
[[nodiscard]] QRect screenAtNativePoint(const QPoint& nativeCentre);

} // namespace mirvo::platform
