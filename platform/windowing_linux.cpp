/*
 * Uses Qt's own xcb connection for what has to reach the X server directly. Both functions flush
 * it, because xcb queues requests. Without X11 the task bar step is skipped, while the opacity
 * still goes through Qt.
 */
#include "platform/windowing.h"

#include <array>
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

namespace mirvo::platform {

namespace {

// Waits for the server's reply, which the caller must free. The 0 asks for a missing atom to be
// created, so XCB_ATOM_NONE means that the request failed.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

} // namespace

void keepOutOfTaskbar(QWindow& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform may hand out the interface with no connection behind it.
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const std::array<xcb_atom_t, 2> states{
        atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"), atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    const xcb_atom_t netWmState = atom(connection, "_NET_WM_STATE");
    if (netWmState == XCB_ATOM_NONE)
        return;
    // Appending keeps the states already listed; winId creates the native window if there is none
    // yet.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window.winId()), netWmState,
        XCB_ATOM_ATOM, 32, uint32_t(states.size()), states.data());
    xcb_flush(connection);
}

void setWindowOpacity(QWindow& window, double opacity)
{
    window.setOpacity(opacity);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        xcb_flush(x11->connection());
}

} // namespace mirvo::platform
