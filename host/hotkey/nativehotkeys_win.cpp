/*
 * Registers combinations with RegisterHotKey and picks the resulting WM_HOTKEY messages out of
 * Qt's native event stream. Each grab gets a number of its own, stored under the accelerator text;
 * the message carries that number back, and the filter uses it to find the text for the callback.
 * Zero serves as "no such key" when names are translated.
 */
#include "hotkey/nativehotkeys.h"

#include <QGuiApplication>
#include <windows.h>

namespace mirvo::host {

namespace {

struct NamedKey
{
    const char16_t* name;
    UINT vk;
};

constexpr NamedKey NAMED_KEYS[] = {{u"Space", VK_SPACE}, {u"Enter", VK_RETURN}, {u"Escape", VK_ESCAPE},
    {u"Tab", VK_TAB}, {u"Backspace", VK_BACK}, {u"Delete", VK_DELETE}, {u"Insert", VK_INSERT},
    {u"Home", VK_HOME}, {u"End", VK_END}, {u"PageUp", VK_PRIOR}, {u"PageDown", VK_NEXT},
    {u"ArrowLeft", VK_LEFT}, {u"ArrowUp", VK_UP}, {u"ArrowRight", VK_RIGHT}, {u"ArrowDown", VK_DOWN},
    {u"Pause", VK_PAUSE}, {u"ScrollLock", VK_SCROLL}, {u"PrintScreen", VK_SNAPSHOT},
    {u"ContextMenu", VK_APPS}, {u"Help", VK_HELP}, {u"MediaPlayPause", VK_MEDIA_PLAY_PAUSE},
    {u"MediaStop", VK_MEDIA_STOP}, {u"MediaTrackPrevious", VK_MEDIA_PREV_TRACK},
    {u"MediaTrackNext", VK_MEDIA_NEXT_TRACK}, {u"AudioVolumeMute", VK_VOLUME_MUTE},
    {u"AudioVolumeDown", VK_VOLUME_DOWN}, {u"AudioVolumeUp", VK_VOLUME_UP}};

UINT virtualKeyOf(const QString& key)
{
    if (const int f = functionKeyNumber(key))
        return UINT(VK_F1 + f - 1);
    for (const NamedKey& named : NAMED_KEYS) {
        if (key == QStringView(named.name))
            return named.vk;
    }
    // Counted in UTF-16 units, so a character that needs a surrogate pair is refused.
    if (key.size() != 1)
        return 0;
    // The key that types this character on the current layout.
    const SHORT scan = VkKeyScanW(key.front().toLower().unicode());
    // The low byte is the virtual key. The high byte holds the shift state needed to type the
    // character and is dropped, since the modifiers come from the accelerator.
    return scan == -1 ? 0 : UINT(scan & 0xff);
}

} // namespace

GlobalHotkeys::Native::Native(Pressed pressed)
    : m_pressed(std::move(pressed))
{ }

GlobalHotkeys::Native::~Native()
{
    while (!m_grabs.empty())
        release(m_grabs.begin()->first);
    if (m_filtering && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

std::expected<void, QString> GlobalHotkeys::Native::grab(const QString& name, const Accelerator& accelerator)
{
    const UINT vk = virtualKeyOf(accelerator.key);
    if (vk == 0)
        return std::unexpected(QStringLiteral("no key on this keyboard is called %1").arg(accelerator.key));
    // Holding the keys down then reports one press instead of a stream of repeats.
    UINT modifiers = MOD_NOREPEAT;
    if (accelerator.ctrl)
        modifiers |= MOD_CONTROL;
    if (accelerator.alt)
        modifiers |= MOD_ALT;
    if (accelerator.shift)
        modifiers |= MOD_SHIFT;
    // The number is used up even when registration fails, and a released one is not handed out
    // again, so a message still queued for an old grab matches no newer one.
    const unsigned id = m_nextId++;
    // Without a window, the message is posted to the queue of the calling thread. Grabbing and
    // releasing must therefore happen on the same thread, the one whose events Qt filters.
    if (!RegisterHotKey(nullptr, int(id), modifiers, vk))
        return std::unexpected(QStringLiteral("%1 is held by another program").arg(name));
    m_grabs[name] = {id, modifiers};
    if (!std::exchange(m_filtering, true))
        qGuiApp->installNativeEventFilter(this);
    return {};
}

void GlobalHotkeys::Native::release(const QString& name)
{
    const auto it = m_grabs.find(name);
    if (it == m_grabs.end())
        return;
    UnregisterHotKey(nullptr, int(it->second.code));
    m_grabs.erase(it);
}

bool GlobalHotkeys::Native::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_HOTKEY)
        return false;
    for (const auto& [name, grab] : m_grabs) {
        if (grab.code == unsigned(msg->wParam)) {
            // Copied because the handler may release this grab and destroy the key.
            const QString pressed = name;
            m_pressed(pressed);
            return true;
        }
    }
    return false;
}

} // namespace mirvo::host
