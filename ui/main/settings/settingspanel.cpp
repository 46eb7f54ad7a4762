/*
 * Presents the settings to the page and carries out its changes. Reads go through value(), which
 * falls back to defaults while no store is bound; changes go through write() to the store, whose
 * change signal is passed on as valuesChanged. Changes to the overlay's visibility, place or size
 * are stored first and then sent to the host as commands, so a failed write sends none. The plain
 * methods start the matching coroutine through run() and return without its result. Autostart
 * differs: its state comes from the host and is not written to the store.
 */
#include "main/settings/settingspanel.h"

#include "overlay/overlaylook.h"
#include "store/languages.h"
#include "store/settingskeys.h"
#include "store/settingvalues.h"

#include <algorithm>
#include <QGuiApplication>
#include <QScreen>

namespace mirvo::ui {

using namespace Qt::StringLiterals;

namespace {

// The label is shown and the value is stored, as text in milliseconds: "3m" is 3 * 60 * 1000 =
// 180000.
struct IntervalChoice
{
    const char16_t* label;
    const char16_t* value;
};

constexpr IntervalChoice INTERVALS[] = {{u"5s", u"5000"}, {u"10s", u"10000"}, {u"15s", u"15000"},
    {u"20s", u"20000"}, {u"30s", u"30000"}, {u"1m", u"60000"}, {u"3m", u"180000"}, {u"5m", u"300000"}};

} // namespace

SettingsPanel::SettingsPanel(QObject* parent)
    : QObject(parent)
{
    followScreens();
}

SettingsPanel::SettingsPanel(store::PageContext& page, QObject* parent)
    : QObject(parent)
    , m_page(&page)
{
    followScreens();
}

// Reads the monitors once at construction and again after each change of screens.
void SettingsPanel::followScreens()
{
    const auto read = [this] {
        QList<MonitorChoice> monitors;
        const QScreen* primary = QGuiApplication::primaryScreen();
        // Qt gives the size in device-independent pixels, so it is multiplied by the scale: 1280 x
        // 720 at 1.5 becomes 1920 x 1080.
        for (const QScreen* screen : QGuiApplication::screens())
            monitors.append({screen->name(), screen->size() * screen->devicePixelRatio(), screen == primary});
        setMonitors(std::move(monitors));
    };
    // The cast fails when there is no application object or it is not a GUI one; the list then
    // stays as it is and no signals are followed.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    read();
    // Queued: a monitor going away is still listed while its signal is delivered.
    connect(app, &QGuiApplication::screenAdded, this, read, Qt::QueuedConnection);
    connect(app, &QGuiApplication::screenRemoved, this, read, Qt::QueuedConnection);
    connect(app, &QGuiApplication::primaryScreenChanged, this, read, Qt::QueuedConnection);
}

void SettingsPanel::setMonitors(QList<MonitorChoice> monitors)
{
    m_monitors = std::move(monitors);
    emit monitorsChanged();
    emit valuesChanged(); // the monitor shown as chosen may change
}

// The size is in physical pixels, so a label reads like "HDMI-1 — 1920 × 1080".
QString SettingsPanel::monitorLabel(const MonitorChoice& monitor)
{
    return u"%1 \u2014 %2 \u00d7 %3"_s.arg(monitor.name)
        .arg(monitor.pixels.width())
        .arg(monitor.pixels.height());
}

QVariantList SettingsPanel::monitors() const
{
    QVariantList list;
    for (const MonitorChoice& monitor : m_monitors)
        list.append(QVariantMap{{u"name"_s, monitor.name}, {u"label"_s, monitorLabel(monitor)}});
    return list;
}

// The stored monitor is reported while it is connected, otherwise the primary one, and an empty
// string when neither is found. The setting itself is left alone, so the choice shows again once
// that monitor returns.
QString SettingsPanel::screen() const
{
    const QString chosen = value(Key::OverlayScreen);
    const auto named = std::ranges::find(m_monitors, chosen, &MonitorChoice::name);
    // An empty setting means no choice, so it must not match a monitor that happens to have an
    // empty name.
    if (!chosen.isEmpty() && named != m_monitors.end())
        return chosen;
    const auto primary = std::ranges::find(m_monitors, true, &MonitorChoice::primary);
    return primary != m_monitors.end() ? primary->name : QString();
}

// The old store is disconnected so that it no longer refreshes the page. valuesChanged follows
// even for a null store, because the values then fall back to defaults.
void SettingsPanel::setSettings(store::SettingsStore* settings)
{
    if (m_settings == settings)
        return;
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (settings)
        connect(settings, &store::SettingsStore::settingsChanged, this, &SettingsPanel::valuesChanged);
    emit settingsChanged();
    emit valuesChanged();
}

store::PageContext& SettingsPanel::page()
{
    return store::PageContext::pageOf(this, m_page);
}

QString SettingsPanel::value(Key key) const
{
    return m_settings ? m_settings->setting(key) : store::settingDefault(key);
}

// Text that settingNumber() does not turn into a number gives the key's default, so callers need
// no error path.
int SettingsPanel::number(Key key) const
{
    return store::settingNumber(key, value(key)).value_or(store::defaultNumber(key));
}

QString SettingsPanel::languageName() const
{
    const QString code = language();
    for (const store::Language& entry : store::LANGUAGES) {
        if (code == QStringView(entry.code))
            return QString::fromUtf16(entry.name);
    }
    // A code missing from the table is shown as it is stored.
    return code;
}

QVariantList SettingsPanel::intervals()
{
    QVariantList list;
    for (const IntervalChoice& choice : INTERVALS)
        list.append(QVariantMap{
            {u"label"_s, QString::fromUtf16(choice.label)}, {u"value"_s, QString::fromUtf16(choice.value)}});
    return list;
}

QVariantList SettingsPanel::speechVoices()
{
    return {QVariantMap{{u"label"_s, u"Online"_s}, {u"value"_s, u"online"_s}},
        QVariantMap{{u"label"_s, u"System voice"_s}, {u"value"_s, u"system"_s}}};
}

// Going through the enum leaves two possible results, both of them values offered by
// speechVoices(); whatever is not read as System shows as online.
QString SettingsPanel::speechVoice() const
{
    return store::speechVoiceFrom(value(Key::SpeechVoice)) == store::SpeechVoice::System ? u"system"_s
                                                                                         : u"online"_s;
}

QStringList SettingsPanel::positions()
{
    QStringList list;
    for (const char16_t* name : store::OVERLAY_POSITIONS)
        list.append(QString::fromUtf16(name));
    return list;
}

QVariantList SettingsPanel::languages()
{
    QVariantList list;
    for (const store::Language& entry : store::LANGUAGES)
        list.append(QVariantMap{
            {u"code"_s, QString::fromUtf16(entry.code)}, {u"name"_s, QString::fromUtf16(entry.name)}});
    return list;
}

QVariantList SettingsPanel::themes()
{
    QVariantList list;
    for (const OverlayTheme& theme : OVERLAY_THEMES) {
        list.append(QVariantMap{
            {u"id"_s, QString::fromUtf16(theme.id)},
            {u"label"_s, QString::fromUtf16(theme.label)},
            {u"bg"_s, cssColor(theme.bg)},
            {u"border"_s, cssColor(theme.border)},
            {u"textPrimary"_s, cssColor(theme.textPrimary)},
            {u"textMuted"_s, cssColor(theme.textMuted)},
        });
    }
    return list;
}

// The exception is held in the task and thrown again where the caller awaits it, which skips the
// caller's later steps. Key and text are taken by value because the coroutine may outlive the call
// that started it.
QCoro::Task<> SettingsPanel::write(Key key, QString value)
{
    if (!m_settings)
        throw store::DatabaseError(u"no settings store is bound"_s);
    co_await m_settings->setSettingAsync(key, std::move(value));
}

// Reduces the host's answer to success or failure and drops any returned data. A failed result is
// not thrown, so a caller that cares must test the bool.
QCoro::Task<bool> SettingsPanel::command(QString name, Json args)
{
    const CommandResult result = co_await page().invoke(std::move(name), std::move(args));
    co_return result.has_value();
}

void SettingsPanel::run(QCoro::Task<> task, const char* what)
{
    store::runDetached(std::move(task), QString::fromLatin1(what));
}

void SettingsPanel::writeLater(Key key, const QString& value)
{
    run(write(key, value), "writing a setting");
}

QCoro::Task<> SettingsPanel::toggleOverlayAsync()
{
    // Decided before the write: afterwards overlayEnabled() may already give the new value, and
    // the command must match what was stored.
    const bool on = !overlayEnabled();
    const QPointer guard(this);
    co_await write(Key::OverlayEnabled, on ? u"true"_s : u"false"_s);
    if (guard)
        co_await command(on ? u"show_overlay"_s : u"hide_overlay"_s);
}

QCoro::Task<> SettingsPanel::choosePositionAsync(QString name)
{
    const QPointer guard(this);
    // The name is copied rather than moved because the command below still needs it.
    co_await write(Key::OverlayPosition, name);
    if (guard) {
        Json args{{"position", name.toStdString()}}; // GCC 12: no braced lists inside co_await
        co_await command(u"set_overlay_position_by_name"_s, std::move(args));
    }
}

QCoro::Task<> SettingsPanel::chooseScreenAsync(QString name)
{
    const QPointer guard(this);
    co_await write(Key::OverlayScreen, name);
    if (guard) {
        // The host gets the current position along with the new monitor, so the overlay keeps its
        // named place there.
        Json args{{"position", position().toStdString()}, {"screen", name.toStdString()}};
        co_await command(u"set_overlay_position_by_name"_s, std::move(args));
    }
}

QCoro::Task<> SettingsPanel::chooseLanguageAsync(QString code)
{
    // A repeat of the current language or a second choice during a save is dropped. The flag is
    // set before the first co_await, so a quick second click already finds it.
    if (code == language() || m_languageSaving)
        co_return;
    m_languageSaving = true;
    emit languageSavingChanged();
    const QPointer guard(this);
    // The failure is kept so that the saving flag is cleared on both outcomes before the error
    // goes on to the caller.
    std::exception_ptr failure;
    try {
        co_await write(Key::TargetLanguage, code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard) {
        m_languageSaving = false;
        emit languageSavingChanged();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SettingsPanel::resizeAsync(Key key, int value)
{
    const QPointer guard(this);
    co_await write(key, QString::number(value));
    if (!guard)
        co_return;
    // The host takes both sizes at once. The changed one comes from the argument and the other
    // from the settings: a new width of 400 beside a height of 120 sends 400 and 120.
    const bool widthMoved = key == Key::OverlayWidth;
    const int newWidth = widthMoved ? value : width();
    const int newHeight = widthMoved ? height() : value;
    Json size{{"width", newWidth}, {"height", newHeight}};
    // The guard stands to the right of the await, so it is tested after the task resumes, when the
    // panel may be gone.
    if (!co_await command(u"set_overlay_size"_s, std::move(size)) || !guard)
        co_return;
    // Sent after the size, so the named position is asked for again once the host has accepted the
    // new dimensions.
    Json anchor{{"position", position().toStdString()}};
    co_await command(u"set_overlay_position_by_name"_s, std::move(anchor));
}

QCoro::Task<> SettingsPanel::loadAutostartAsync()
{
    const QPointer guard(this);
    // Calls invoke() directly because command() would drop the boolean that is needed here.
    const CommandResult result = co_await page().invoke(u"get_autostart"_s, Json::object());
    if (!guard || !result || !result.value().is_boolean())
        co_return; // a failure leaves the switch off
    m_autostart = result.value().get<bool>();
    emit autostartChanged();
}

QCoro::Task<> SettingsPanel::toggleAutostartAsync()
{
    // The switch moves after the host agrees; on failure m_autostart keeps its old value and no
    // signal is sent.
    const bool enabled = !m_autostart;
    const QPointer guard(this);
    Json args{{"enabled", enabled}};
    if (!co_await command(u"set_autostart"_s, std::move(args)) || !guard)
        co_return;
    m_autostart = enabled;
    emit autostartChanged();
}

QCoro::Task<> SettingsPanel::resetAsync()
{
    const QPointer guard(this);
    // The writes run one after another. If one throws, the keys before it stay reset, the rest
    // keep their values and no host command is sent.
    for (const Key key : store::RESET_KEYS) {
        co_await write(key, store::settingDefault(key));
        if (!guard)
            co_return;
    }
    // The host is then brought in line using the defaults themselves: size first, then showing the
    // overlay, then its position. The first command that fails ends the sequence.
    Json size{{"width", store::defaultNumber(Key::OverlayWidth)},
        {"height", store::defaultNumber(Key::OverlayHeight)}};
    if (!co_await command(u"set_overlay_size"_s, std::move(size)) || !guard)
        co_return;
    if (!co_await command(u"show_overlay"_s) || !guard)
        co_return;
    Json anchor{{"position", store::settingDefault(Key::OverlayPosition).toStdString()}};
    co_await command(u"set_overlay_position_by_name"_s, std::move(anchor));
}

void SettingsPanel::toggleOverlay()
{
    run(toggleOverlayAsync(), "switching the overlay");
}

// Takes one of the values from intervals(), already text, and stores it unchanged. No host command
// follows.
void SettingsPanel::chooseInterval(const QString& value)
{
    writeLater(Key::OverlayInterval, value);
}

void SettingsPanel::choosePosition(const QString& name)
{
    run(choosePositionAsync(name), "placing the overlay");
}

void SettingsPanel::chooseScreen(const QString& name)
{
    run(chooseScreenAsync(name), "moving the overlay to another monitor");
}

void SettingsPanel::chooseLanguage(const QString& code)
{
    run(chooseLanguageAsync(code), "choosing the language");
}

// Width and height share resizeAsync(); the key tells it which of the two has moved.
void SettingsPanel::setWidth(int value)
{
    run(resizeAsync(Key::OverlayWidth, value), "resizing the overlay");
}

void SettingsPanel::setHeight(int value)
{
    run(resizeAsync(Key::OverlayHeight, value), "resizing the overlay");
}

// Numbers are stored as decimal text, the form that number() reads back.
void SettingsPanel::setFontSize(int value)
{
    writeLater(Key::OverlayFontSize, QString::number(value));
}

void SettingsPanel::setOpacity(int value)
{
    writeLater(Key::OverlayOpacity, QString::number(value));
}

void SettingsPanel::setRadius(int value)
{
    writeLater(Key::OverlayRadius, QString::number(value));
}

void SettingsPanel::chooseTheme(const QString& id)
{
    writeLater(Key::OverlayTheme, id);
}

// Writes the opposite of the value currently read, so two calls made before the first write shows
// would store the same value.
void SettingsPanel::toggleAutoSpeak()
{
    writeLater(Key::OverlayAutoSpeak, autoSpeak() ? u"false"_s : u"true"_s);
}

void SettingsPanel::toggleQuietFullScreen()
{
    writeLater(Key::OverlayQuietFullscreen, quietFullScreen() ? u"false"_s : u"true"_s);
}

void SettingsPanel::chooseSpeechVoice(const QString& value)
{
    writeLater(Key::SpeechVoice, value);
}

void SettingsPanel::chooseFont(const QString& id)
{
    writeLater(Key::AppFont, id);
}

// The constructors do not ask the host, so the page has to call this for the switch to show the
// real state.
void SettingsPanel::loadAutostart()
{
    run(loadAutostartAsync(), "reading autostart");
}

void SettingsPanel::toggleAutostart()
{
    run(toggleAutostartAsync(), "switching autostart");
}

// Plays a fixed sample word through the page, so the voice can be heard without opening a real
// entry.
void SettingsPanel::testPronunciation()
{
    page().playPronunciation(u"pronunciation"_s);
}

void SettingsPanel::reset()
{
    run(resetAsync(), "resetting the settings");
}

} // namespace mirvo::ui
