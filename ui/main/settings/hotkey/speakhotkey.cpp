/*
 * Turns a key press into accelerator text and keeps the stored hotkey, the shown text and the
 * host's registration in step. A value arrives either from the settings store through follow() or
 * from a recorded key through press(); both go through adopt(), which updates the state and starts
 * moving the registration. While recording, an event filter on the window feeds key presses to
 * press(). m_active remembers the last adopted value, so a change of some other setting does not
 * register the hotkey again.
 */
#include "main/settings/hotkey/speakhotkey.h"

#include "store/pagebound.h"
#include "store/settingskeys.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace mirvo::ui {

using namespace Qt::StringLiterals;

namespace {

const QString settingKey = store::settingName(store::SettingKey::SpeakHotkey);

// One row of the table below. Several Qt codes may share a name: Qt reports Backtab for Tab with
// Shift held, and both map to "Tab", so the press reads "Shift+Tab".
struct KeyName
{
    int key;
    const char16_t* name;
};

// Names as the web's KeyboardEvent.key gives them; every one is a key the global-hotkey
// layer can grab (host/hotkey/nativehotkeys_*.cpp name the same keys).
constexpr KeyName KEY_NAMES[] = {{Qt::Key_Space, u"Space"}, {Qt::Key_Return, u"Enter"},
    {Qt::Key_Enter, u"Enter"}, {Qt::Key_Escape, u"Escape"}, {Qt::Key_Tab, u"Tab"}, {Qt::Key_Backtab, u"Tab"},
    {Qt::Key_Backspace, u"Backspace"}, {Qt::Key_Delete, u"Delete"}, {Qt::Key_Insert, u"Insert"},
    {Qt::Key_Home, u"Home"}, {Qt::Key_End, u"End"}, {Qt::Key_PageUp, u"PageUp"},
    {Qt::Key_PageDown, u"PageDown"}, {Qt::Key_Left, u"ArrowLeft"}, {Qt::Key_Up, u"ArrowUp"},
    {Qt::Key_Right, u"ArrowRight"}, {Qt::Key_Down, u"ArrowDown"}, {Qt::Key_Pause, u"Pause"},
    {Qt::Key_ScrollLock, u"ScrollLock"}, {Qt::Key_Print, u"PrintScreen"}, {Qt::Key_Menu, u"ContextMenu"},
    {Qt::Key_Help, u"Help"}, {Qt::Key_MediaPlay, u"MediaPlayPause"},
    {Qt::Key_MediaTogglePlayPause, u"MediaPlayPause"}, {Qt::Key_MediaStop, u"MediaStop"},
    {Qt::Key_MediaPrevious, u"MediaTrackPrevious"}, {Qt::Key_MediaNext, u"MediaTrackNext"},
    {Qt::Key_VolumeMute, u"AudioVolumeMute"}, {Qt::Key_VolumeDown, u"AudioVolumeDown"},
    {Qt::Key_VolumeUp, u"AudioVolumeUp"}};

constexpr int MODIFIER_KEYS[] = {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_AltGr,
    Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_Hyper_L, Qt::Key_Hyper_R};

// The search returns the end of the array when the key is not listed.
bool isModifier(int key)
{
    return std::ranges::find(MODIFIER_KEYS, key) != std::end(MODIFIER_KEYS);
}

// Tries the table first, then the function keys, then the key code as a character, and last the
// typed text. The table has to come first because Space, Enter and Tab also carry text of their
// own.
std::optional<QString> keyName(int key, const QString& text)
{
    for (const KeyName& named : KEY_NAMES) {
        if (named.key == key)
            return QString::fromUtf16(named.name);
    }
    // Qt numbers the function keys in a row, so F5 is Key_F1 + 4 and gives 4 + 1 = 5. F25 and up
    // fall through to the checks below.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) // the last one both systems can grab
        return u"F"_s + QString::number(key - Qt::Key_F1 + 1);
    // A printable key: the character it types, upper case. With Ctrl held the text is a
    // control character, so the key code (the layout's character) comes first.
    if (const auto code = char32_t(key); key > 0x20 && key < Qt::Key_Escape && QChar::isPrint(code))
        return QString::fromUcs4(&code, 1).toUpper();
    // Reached when the key code is no printable character below Qt's special keys; the text then
    // decides. A key without text, such as CapsLock, ends as nothing.
    if (text.size() >= 1 && text.front().isPrint())
        return text.toUpper();
    return std::nullopt;
}

// Asks the host; a failure counts as not registered.
QCoro::Task<bool> isRegistered(QPointer<store::PageContext> page, QString accelerator)
{
    if (!page)
        co_return false;
    Json args{{"accelerator", accelerator.toStdString()}};
    const CommandResult result = co_await page->invoke(u"is_hotkey_registered"_s, std::move(args));
    // An answer that is not a boolean also counts as not registered, and the type check must come
    // before get<bool>().
    co_return result&& result.value().is_boolean() && result.value().get<bool>();
}

// Moves the registration from `previous` to `next`; every failure is ignored.
QCoro::Task<> reRegister(QPointer<store::PageContext> page, QString previous, QString next)
{
    // (GCC 12: no co_await inside a && chain.)
    if (!previous.isEmpty()) {
        // The host is asked first, so that unregistering is tried just for an accelerator it
        // reports as registered.
        const bool registered = co_await isRegistered(page, previous);
        // The page is tested again because it may have been destroyed while the question was
        // pending.
        if (registered && page) {
            Json args{{"accelerator", previous.toStdString()}};
            co_await page->invoke(u"unregister_hotkey"_s, std::move(args));
        }
    }
    // An empty `next` means release without a successor, which is what the destructor and clear()
    // ask for.
    if (!next.isEmpty() && page) {
        Json args{{"accelerator", next.toStdString()}};
        co_await page->invoke(u"register_hotkey"_s, std::move(args));
    }
}

} // namespace

SpeakHotkey::SpeakHotkey(QObject* parent)
    : QObject(parent)
{ }

SpeakHotkey::SpeakHotkey(store::PageContext& page, QObject* parent)
    : QObject(parent)
    , m_page(&page)
{ }

SpeakHotkey::~SpeakHotkey()
{
    if (m_window)
        m_window->removeEventFilter(this);
    // Leaving the screen releases the stored hotkey.
    if (m_active && !m_active->isEmpty())
        store::runDetached(reRegister(page(), *m_active, {}), u"releasing the hotkey"_s);
}

store::PageContext* SpeakHotkey::page()
{
    return store::PageContext::findPage(this, m_page);
}

// The old store is disconnected first so that its later signals cannot change the hotkey. follow()
// runs at once because the new store may have finished loading before it was bound.
void SpeakHotkey::setSettings(store::SettingsStore* settings)
{
    if (m_settings == settings)
        return;
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (settings) {
        connect(settings, &store::SettingsStore::settingsChanged, this, &SpeakHotkey::follow);
        connect(settings, &store::SettingsStore::loadingChanged, this, &SpeakHotkey::follow);
    }
    emit settingsChanged();
    follow();
}

void SpeakHotkey::follow()
{
    // Values are not taken from a store that is still loading; its loadingChanged signal brings
    // control back here.
    if (!m_settings || m_settings->loading())
        return;
    const QString stored = m_settings->getSetting(settingKey, {});
    // An unset m_active differs from an empty string, so the first loaded value is adopted even
    // when no hotkey is stored.
    if (m_active != stored)
        adopt(stored);
}

void SpeakHotkey::adopt(const QString& accelerator)
{
    // Read before m_active is overwritten, since the host must be told which accelerator to let
    // go. With nothing adopted yet it is empty and the release step is skipped.
    const QString previous = m_active.value_or(QString());
    m_active = accelerator;
    if (m_shown != accelerator) {
        m_shown = accelerator;
        emit shownChanged();
    }
    store::runDetached(reRegister(page(), previous, accelerator), u"registering the hotkey"_s);
}

// Ctrl and Shift held with K give "Ctrl+Shift+K". The modifier order is fixed, so the order in
// which the keys went down does not change the text.
std::optional<QString> SpeakHotkey::acceleratorFor(
    int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (isModifier(key))
        return std::nullopt;
    const std::optional<QString> name = keyName(key, text);
    if (!name)
        return std::nullopt;
    QString accelerator;
    if (modifiers & Qt::ControlModifier)
        accelerator += u"Ctrl+"_s;
    if (modifiers & Qt::AltModifier)
        accelerator += u"Alt+"_s;
    if (modifiers & Qt::ShiftModifier)
        accelerator += u"Shift+"_s;
    return accelerator + *name;
}

// Without an item or a window, recording still starts, but no filter is installed and presses must
// come through press() directly.
void SpeakHotkey::startRecording(QQuickItem* item)
{
    if (m_recording)
        return;
    if (item && item->window()) {
        m_window = item->window();
        m_window->installEventFilter(this);
    }
    m_recording = true;
    emit recordingChanged();
    setNotice({});
}

void SpeakHotkey::stopRecording()
{
    // m_window is a QPointer, so it is null if the window was destroyed during recording.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window.clear();
    m_recording = false;
    emit recordingChanged();
}

bool SpeakHotkey::press(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (!m_recording)
        return false;
    if (isModifier(key))
        return true; // a modifier alone: recording goes on
    const std::optional<QString> accelerator = acceleratorFor(key, modifiers, text);
    if (!accelerator) {
        setNotice(u"That key cannot be a hotkey: press another"_s);
        return true;
    }
    setNotice({});
    // Adopted before it is stored, so when the store reports this same value follow() finds it
    // equal to m_active and does nothing.
    adopt(*accelerator);
    write(*accelerator);
    stopRecording();
    return true;
}

void SpeakHotkey::setNotice(const QString& notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

// An empty accelerator stands for no hotkey: the previous one is released and the empty text is
// stored. A recording in progress goes on.
void SpeakHotkey::clear()
{
    adopt({});
    write({});
}

void SpeakHotkey::write(const QString& accelerator)
{
    if (m_settings)
        store::runDetached(m_settings->setSettingAsync(settingKey, accelerator), u"storing the hotkey"_s);
}

bool SpeakHotkey::eventFilter(QObject* watched, QEvent* event)
{
    if (m_recording && watched == m_window) {
        switch (event->type()) {
        // Qt sends this event before it looks for a matching shortcut. Once accepted, the key
        // comes back as an ordinary KeyPress, which the next case records.
        case QEvent::ShortcutOverride:
            event->accept(); // no shortcut fires while recording
            return true;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            return press(key->key(), key->modifiers(), key->text());
        }
        // Other events, key releases among them, go on to the window as usual.
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mirvo::ui
