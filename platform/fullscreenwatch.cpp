/*
 * Keeps the last reported screen for the platform watchers and maps a native pixel to a screen.
 */
#include "platform/fullscreenwatch.h"

#include <QGuiApplication>
#include <QScreen>

namespace mirvo::platform {

void FullScreenWatch::report(const QRect& screen)
{
    // Watchers may report on each event or tick, as only a difference gets through to changed().
    if (screen == m_screen)
        return;
    m_screen = screen;
    emit changed(m_screen);
}

QRect screenAtNativePoint(const QPoint& nativeCentre)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        // A screen keeps its native origin; only its size is scaled.
        const QRect logical = screen->geometry();
        // At a ratio of 1.5, a logical 1280x720 becomes 1920x1080.
        const QRect native(logical.topLeft(), (QSizeF(logical.size()) * screen->devicePixelRatio()).toSize());
        if (native.contains(nativeCentre))
            return logical;
    }
    return {};
}

} // namespace mirvo::platform
