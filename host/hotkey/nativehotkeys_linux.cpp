/*
 * Grabs keys on the X11 root window through xcb and recognises their press events in Qt's native
 * event stream. A key name becomes a key symbol, then a key code on the current keyboard, and that
 * code is grabbed once for each lock-key variant. The code and the plain modifiers are remembered
 * under the accelerator text, which the filter hands to the callback when an event matches both.
 */
#include "hotkey/nativehotkeys.h"

#include <array>
#include <QGuiApplication>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace mirvo::host {

namespace {

// CapsLock and NumLock (Mod2 on every common layout) must not stop a combination.
constexpr std::array<uint16_t, 4> lockVariants{
    0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The modifiers that tell combinations apart. Other state bits, such as the lock keys and mouse
// buttons, are masked out of an event before the comparison.
constexpr uint16_t heldMask = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT;

struct NamedKey
{
    const char16_t* name;
    xcb_keysym_t keysym;
};

constexpr NamedKey NAMED_KEYS[]
    = {{u"Space", 0x0020}, {u"Enter", 0xff0d}, {u"Escape", 0xff1b}, {u"Tab", 0xff09}, {u"Backspace", 0xff08},
        {u"Delete", 0xffff}, {u"Insert", 0xff63}, {u"Home", 0xff50}, {u"End", 0xff57}, {u"PageUp", 0xff55},
        {u"PageDown", 0xff56}, {u"ArrowLeft", 0xff51}, {u"ArrowUp", 0xff52}, {u"ArrowRight", 0xff53},
        {u"ArrowDown", 0xff54}, {u"Pause", 0xff13}, {u"ScrollLock", 0xff14}, {u"PrintScreen", 0xff61},
        {u"ContextMenu", 0xff67}, {u"Help", 0xff6a}, {u"MediaPlayPause", 0x1008ff14},
        {u"MediaStop", 0x1008ff15}, {u"MediaTrackPrevious", 0x1008ff16}, {u"MediaTrackNext", 0x1008ff17},
        {u"AudioVolumeMute", 0x1008ff12}, {u"AudioVolumeDown", 0x1008ff11}, {u"AudioVolumeUp", 0x1008ff13}};

// Tries F-keys, then the name table, then a single character. Names match exactly, including case,
// but a lone letter is lowered first: "S" gives 0x73, and U+0416 is lowered to U+0436 and gives
// 0x01000436.
xcb_keysym_t keysymOf(const QString& key)
{
    // "F8" gives 0xffbe + 7 = 0xffc5.
    if (const int f = functionKeyNumber(key))
        return xcb_keysym_t(0xffbe + f - 1); // XK_F1 onwards
    for (const NamedKey& named : NAMED_KEYS) {
        if (key == QStringView(named.name))
            return named.keysym;
    }
    const QList<uint> codes = key.toUcs4();
    // Counted in code points, so a character stored as a surrogate pair still counts as one.
    if (codes.size() != 1)
        return XCB_NO_SYMBOL;
    const char32_t lower = QChar::toLower(char32_t(codes.front()));
    if (lower < 0x20 || (lower >= 0x7f && lower < 0xa0))
        return XCB_NO_SYMBOL;
    // Latin-1 key symbols are the code points; the rest are Unicode key symbols.
    return lower < 0x100 ? xcb_keysym_t(lower) : xcb_keysym_t(0x01000000 | lower);
}

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform may hand out the interface with no connection behind it.
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    // The first screen's root is used, for grabbing and for releasing alike.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

GlobalHotkeys::Native::Native(Pressed pressed)
    : m_pressed(std::move(pressed))
{ }

GlobalHotkeys::Native::~Native()
{
    // release erases the entry before it looks for a connection, so this loop ends even when the
    // display is gone.
    while (!m_grabs.empty())
        release(m_grabs.begin()->first);
    if (m_filtering && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

std::expected<void, QString> GlobalHotkeys::Native::grab(const QString& name, const Accelerator& accelerator)
{
    xcb_connection_t* x = connection();
    if (!x)
        return std::unexpected(QStringLiteral("global hotkeys need an X11 display"));
    const xcb_window_t root = rootWindow(x);
    const xcb_keysym_t keysym = keysymOf(accelerator.key);
    if (keysym == XCB_NO_SYMBOL || root == XCB_WINDOW_NONE)
        return std::unexpected(QStringLiteral("no key on this keyboard is called %1").arg(accelerator.key));

    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(x);
    xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
    // The list ends with XCB_NO_SYMBOL, so an empty list also reads as no key. When several keys
    // carry the symbol, the first one is taken.
    const xcb_keycode_t code = codes ? codes[0] : XCB_NO_SYMBOL;
    free(codes);
    xcb_key_symbols_free(symbols);
    if (code == XCB_NO_SYMBOL)
        return std::unexpected(QStringLiteral("no key on this keyboard is called %1").arg(accelerator.key));

    uint16_t modifiers = 0;
    if (accelerator.ctrl)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (accelerator.alt)
        modifiers |= XCB_MOD_MASK_1;
    if (accelerator.shift)
        modifiers |= XCB_MOD_MASK_SHIFT;

    std::array<xcb_void_cookie_t, lockVariants.size()> cookies{};
    // X matches a grab's modifiers exactly, so each lock state needs its own grab. Ctrl+Alt is 4 |
    // 8 = 12 and is grabbed as 12, 14, 28 and 30. All requests go out before the first reply is
    // awaited.
    for (size_t i = 0; i < lockVariants.size(); ++i)
        cookies[i] = xcb_grab_key_checked(x, 1, root, uint16_t(modifiers | lockVariants[i]), code,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool taken = true;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(x, cookie)) {
            taken = false;
            free(error);
        }
    }
    if (!taken) {
        // Some variants may have been granted before another failed. All are given up, so that a
        // combination is held in every lock state or not at all.
        for (const uint16_t variant : lockVariants)
            xcb_ungrab_key(x, code, root, uint16_t(modifiers | variant));
        xcb_flush(x);
        return std::unexpected(QStringLiteral("%1 is held by another program").arg(name));
    }
    xcb_flush(x);
    m_grabs[name] = {code, modifiers};
    if (!std::exchange(m_filtering, true))
        qGuiApp->installNativeEventFilter(this);
    return {};
}

void GlobalHotkeys::Native::release(const QString& name)
{
    const auto it = m_grabs.find(name);
    if (it == m_grabs.end())
        return;
    // Copied because the erase destroys the entry. The destructor passes the map's own key as the
    // name, so the name must not be read after the erase either.
    const Grab grab = it->second;
    m_grabs.erase(it);
    xcb_connection_t* x = connection();
    if (!x)
        return;
    const xcb_window_t root = rootWindow(x);
    for (const uint16_t variant : lockVariants)
        xcb_ungrab_key(x, xcb_keycode_t(grab.code), root, uint16_t(grab.modifiers | variant));
    xcb_flush(x);
}

bool GlobalHotkeys::Native::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client; the lower seven hold the type.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // With NumLock on, Ctrl+Alt arrives as 28, and 28 & 13 leaves the stored 12.
    const unsigned held = press->state & heldMask;
    for (const auto& [name, grab] : m_grabs) {
        if (grab.code == press->detail && grab.modifiers == held) {
            const QString pressed = name; // the handler may release the grab
            m_pressed(pressed);
            // Returning at once matters: the handler may have changed the map being iterated. True
            // also keeps the event from Qt's own handling.
            return true;
        }
    }
    return false;
}

} // namespace mirvo::host
