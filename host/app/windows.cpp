/*
 * Builds the application's two Quick windows on a shared engine: a titled main window centred on
 * the primary screen and a transparent, frameless overlay. Neither is shown here. The views get no
 * parent, so the caller owns them, and the page is set last, when the window's properties are in
 * place.
 */
#include "app/windows.h"

#include "app/identity.h"
#include "platform/windowing.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>

namespace mirvo::host {

QQuickView* createMainWindow(QQmlEngine& engine, const QUrl& page)
{
    auto* view = new QQuickView(&engine, nullptr);
    view->setObjectName(QStringLiteral("main"));
    view->setTitle(QString::fromUtf8(windowTitle));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setMinimumSize(QSize(800, 600));
    view->resize(900, 650);
    // Without a screen the position is left to the platform. Centring on a free area of 1920 x
    // 1040 at the origin puts the 900 x 650 window at 510, 195.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), view->size());
        frame.moveCenter(screen->availableGeometry().center());
        view->setPosition(frame.topLeft());
    }
    view->setSource(page);
    return view;
}

QQuickView* createOverlayWindow(QQmlEngine& engine, const QUrl& page)
{
    auto* view = new QQuickView(&engine, nullptr);
    view->setObjectName(QStringLiteral("overlay"));
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    // A window manager's frame would swallow the clicks that should pass through, and
    // the overlay has no frame anyway.
    if (QGuiApplication::platformName() == u"xcb")
        flags |= Qt::X11BypassWindowManagerHint;
    view->setFlags(flags);
    QSurfaceFormat format = view->format();
    // The transparent colour needs an alpha channel in the surface, and the format has to be set
    // before create().
    format.setAlphaBufferSize(8);
    view->setFormat(format);
    view->setColor(Qt::transparent);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(200, 200);
    // Makes the native window without showing it. Flags and format must be complete by now, and
    // the taskbar call below gets a window that already exists.
    view->create();
    platform::keepOutOfTaskbar(*view);
    view->setSource(page);
    return view;
}

} // namespace mirvo::host
