/*
 * Watches the active window over a private xcb connection. A property of the root window names the
 * window in front, whose own state property and geometry tell whether it is full-screen and on
 * which screen. Events only mark what has changed; the present state is then asked from the server
 * and passed to report(), which drops repeats. m_front is the window whose events are subscribed
 * to, so it must change together with the event masks.
 */
#include "platform/fullscreenwatch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <xcb/xcb.h>

namespace mirvo::platform {

namespace {

// xcb allocates its replies with malloc, so they must be released with free, not delete.
template <typename T> struct FreeReply
{
    void operator()(T* reply) const { free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply<T>>;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr));
    // Without a reply the atom is XCB_ATOM_NONE. For m_fullScreen that makes fullScreenScreen
    // answer empty.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Its own connection to the X server, read through a socket notifier: the events it asks
// for on other clients' windows never reach Qt's connection.
class X11FullScreenWatch final : public FullScreenWatch
{
public:
    X11FullScreenWatch(xcb_connection_t* connection, QObject* parent)
        : FullScreenWatch(parent)
        , m_connection(connection)
        , m_notifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_activeWindow = internAtom(m_connection, "_NET_ACTIVE_WINDOW");
        m_wmState = internAtom(m_connection, "_NET_WM_STATE");
        m_fullScreen = internAtom(m_connection, "_NET_WM_STATE_FULLSCREEN");
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Subscribed before the first read of the property, so that a change right after that read
        // still arrives as an event.
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        connect(&m_notifier, &QSocketNotifier::activated, this, &X11FullScreenWatch::readEvents);
        followActiveWindow();
        // Requests that have no reply can wait in xcb's output buffer, so they are pushed out
        // before control returns to the event loop.
        xcb_flush(m_connection);
        // Events read with the replies above wait in the connection's queue.
        QMetaObject::invokeMethod(this, &X11FullScreenWatch::readEvents, Qt::QueuedConnection);
    }

    ~X11FullScreenWatch() override { xcb_disconnect(m_connection); }

private:
    void readEvents()
    {
        // The replies read while acting can bring queued events with them, which the socket
        // will not announce again: read until a pass finds nothing to act on.
        for (;;) {
            bool activeChanged = false;
            bool frontChanged = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                // The top bit marks an event that another client sent with SendEvent. Masking it
                // lets both sorts reach the same case.
                switch (event->response_type & 0x7f) {
                case XCB_PROPERTY_NOTIFY: {
                    const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (property->window == m_root && property->atom == m_activeWindow)
                        activeChanged = true;
                    else if (property->window == m_front && property->atom == m_wmState)
                        frontChanged = true;
                    break;
                }
                // A move or resize can bring the front window onto another screen without a change
                // of its state.
                case XCB_CONFIGURE_NOTIFY:
                    frontChanged = frontChanged
                        || reinterpret_cast<xcb_configure_notify_event_t*>(event)->window == m_front;
                    break;
                case XCB_DESTROY_NOTIFY:
                    // The window that went away may be the followed one, so the active window is
                    // read afresh.
                    activeChanged = true;
                    break;
                default:
                    break; // errors about a window that went away, and the rest
                }
                // xcb_poll_for_event hands over ownership of the event.
                free(event);
            }
            // An xcb connection does not recover from an error, so the notifier is switched off
            // and the last state is cleared instead of staying full-screen for good.
            if (xcb_connection_has_error(m_connection)) {
                m_notifier.setEnabled(false);
                report({});
                return;
            }
            // followActiveWindow ends with a report of its own, so it covers a state change seen
            // in the same pass.
            if (activeChanged)
                followActiveWindow();
            else if (frontChanged)
                report(fullScreenScreen());
            else
                return;
            xcb_flush(m_connection);
        }
    }

    void followActiveWindow()
    {
        // The final 1 is a length in 32-bit units, enough for one window id.
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, m_root, m_activeWindow, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            nullptr));
        xcb_window_t window = XCB_WINDOW_NONE;
        // The property may be missing or of another shape; the window then counts as none.
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
            window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        if (window != m_front) {
            // Without this, events about the earlier window would keep arriving.
            if (m_front != XCB_WINDOW_NONE) {
                const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
                xcb_change_window_attributes(m_connection, m_front, XCB_CW_EVENT_MASK, &none);
            }
            m_front = window;
            if (m_front != XCB_WINDOW_NONE) {
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                // Set before the state is read below, so that a later change is announced. If the
                // window is already gone, the error lands in the event queue, where readEvents
                // passes over it.
                xcb_change_window_attributes(m_connection, m_front, XCB_CW_EVENT_MASK, &mask);
            }
        }
        // Runs for an unchanged window too, since its state may have changed along with the root
        // property.
        report(fullScreenScreen());
    }

    [[nodiscard]] bool frontIsFullScreen() const
    {
        // Asking for type ATOM yields no data for a property of another type, so the count below
        // is then 0. At most 64 atoms are read.
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, m_front, m_wmState, XCB_ATOM_ATOM, 0, 64), nullptr));
        if (!reply || reply->format != 32)
            return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes four: 12 bytes hold 3 atoms.
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        return std::find(atoms, atoms + count, m_fullScreen) != atoms + count;
    }

    [[nodiscard]] QRect fullScreenScreen() const
    {
        if (m_front == XCB_WINDOW_NONE || m_fullScreen == XCB_ATOM_NONE || !frontIsFullScreen())
            return {};
        // The window can vanish between these requests, so a missing reply is treated as not
        // full-screen.
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_front), nullptr));
        if (!geometry)
            return {};
        // xcb_get_geometry gives a position relative to the parent, which may be a window
        // manager's frame. Translating the window's own 0,0 gives its place on the root window.
        const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, m_front, m_root, 0, 0), nullptr));
        if (!origin)
            return {};
        // The centre decides the screen: an origin of 1920,0 and a size of 1920x1080 give
        // 2880,540.
        return screenAtNativePoint(
            QPoint(origin->dst_x + geometry->width / 2, origin->dst_y + geometry->height / 2));
    }

    xcb_connection_t* m_connection;
    QSocketNotifier m_notifier;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_front = XCB_WINDOW_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_fullScreen = XCB_ATOM_NONE;
};

// Makes no call to report(), so screen() stays empty.
class NoWatch final : public FullScreenWatch
{
public:
    using FullScreenWatch::FullScreenWatch;
};

} // namespace

std::unique_ptr<FullScreenWatch> FullScreenWatch::create(QObject* parent)
{
    // Only where Qt itself draws through X11: the offscreen platform of the tests has no
    // window in front.
    if (QGuiApplication::platformName() == u"xcb") {
        // A null name selects the display given by the DISPLAY variable.
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        // The watcher takes over the connection and closes it in its destructor.
        if (connection && !xcb_connection_has_error(connection))
            return std::make_unique<X11FullScreenWatch>(connection, parent);
        // xcb_connect returns an object even when it fails, and that object must be released as
        // well.
        if (connection)
            xcb_disconnect(connection);
    }
    return std::make_unique<NoWatch>(parent);
}

} // namespace mirvo::platform
