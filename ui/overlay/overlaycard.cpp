#include "overlay/overlaycard.h"

#include "overlay/overlaylook.h"
#include "platform/processclock.h"
#include "platform/windowing.h"
#include "shared/appfonts.h"
#include "shared/fonts.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcOverlay, "mirvo.overlay")
Q_LOGGING_CATEGORY(lcOverlayStartup, "mirvo.startup")

namespace mirvo::ui {

using namespace Qt::StringLiterals;
using store::DatabaseBridge;
using store::realSleep;
using store::Rows;
using store::systemRandom;

namespace {

// A shorter period would fade the card out again before it has faded in.
constexpr int shortestInterval = 1000;

} // namespace

OverlayCard::OverlayCard(QObject* parent)
    : OverlayCard(parent, realSleep)
{ }

OverlayCard::OverlayCard(QObject* parent, Sleep sleep)
    : PageBound(parent)
    , m_sleep(std::move(sleep))
    , m_random(systemRandom)
{
    wireTimer();
}

OverlayCard::OverlayCard(store::PageContext& page, Sleep sleep, QObject* parent)
    : PageBound(page, parent)
    , m_sleep(std::move(sleep))
    , m_random(systemRandom)
{
    wireTimer();
}

void OverlayCard::wireTimer()
{
    connect(&m_fade, &Fade::valueChanged, this, [this] {
        if (m_window)
            platform::setWindowOpacity(*m_window, m_fade.value());
        emit fadeChanged();
    });
    m_timer.setInterval(m_interval);
    connect(
        &m_timer, &QTimer::timeout, this, [this] { store::runDetached(changeCycle(), u"overlay change"_s); });
}

void OverlayCard::start()
{
    try {
        store::EventBus& bus = page().bus();
        if (!std::exchange(m_listening, true))
            connect(&bus, &store::EventBus::delivered, this, &OverlayCard::follow);
    } catch (const store::DatabaseError& error) {
        qCWarning(lcOverlay).noquote() << "the card has no page:" << error.message();
        return;
    }
    m_timer.start();
    store::runDetached(runStartSequence(), u"overlay start"_s);
}

void OverlayCard::follow(const QString& name, const QVariantMap&)
{
    if (name == QLatin1StringView(store::events::settingsChanged))
        store::runDetached(rereadSettings(), u"overlay settings"_s);
    else if (name == QLatin1StringView(store::events::speakCurrentWord))
        speak();
}

QCoro::Task<> OverlayCard::rereadSettings()
{
    co_await readSettings();
}

QCoro::Task<> OverlayCard::runStartSequence()
{
    const QPointer guard(this);
    const QHash<QString, QString> pairs = co_await readSettings(true);
    if (!guard)
        co_return;
    co_await fetchWord();
    if (!guard)
        co_return;
    // On a first start the store became ready well after the page loaded: the next
    // change is a full interval after this word, as on every later start.
    restartTimer();
    setShown(true);
    const auto enabled = pairs.constFind(u"overlay_enabled"_s);
    if (enabled == pairs.constEnd() || *enabled == u"true")
        co_await page().invoke(u"show_overlay"_s); // a failure is ignored
}

QCoro::Task<> OverlayCard::changeCycle()
{
    const QPointer guard(this);
    setShown(false);
    co_await m_sleep(fadeWait);
    if (!guard)
        co_return;
    co_await fetchWord();
    if (!guard)
        co_return;
    releaseOldTexts();
    setShown(true);
}

void OverlayCard::releaseOldTexts()
{
    // The page's bindings hand each word's texts to the QML engine's script heap. A page this
    // small never fills that heap enough to collect it by itself, so every change would keep
    // the texts of the word before: collect while the card is faded out.
    if (QQmlEngine* engine = qmlEngine(this))
        engine->collectGarbage();
}

QCoro::Task<QHash<QString, QString>> OverlayCard::readSettings(bool startSequence)
{
    const QPointer guard(this);
    QHash<QString, QString> pairs;
    try {
        DatabaseBridge* db = co_await page().openDatabase();
        const Rows rows = co_await db->select(
            u"SELECT * FROM settings WHERE key IN ('overlay_interval', 'active_library_id', "
            u"'target_language',"
            " 'overlay_theme', 'overlay_font_size', 'overlay_opacity', 'overlay_radius', 'app_font',"
            " 'overlay_auto_speak', 'overlay_enabled')"_s);
        for (const store::Row& row : rows)
            pairs.insert(row[u"key"].toString(), row[u"value"].toString());
    } catch (const store::DatabaseError& error) {
        qCDebug(lcOverlay).noquote() << "settings not read:" << error.message();
        co_return QHash<QString, QString>();
    }
    if (!guard)
        co_return pairs;

    // A value without a leading integer keeps what is held.
    const auto integer = [&pairs](const char16_t* key, auto& item) {
        if (const auto it = pairs.constFind(QString::fromUtf16(key)); it != pairs.constEnd()) {
            if (const std::optional<int> value = leadingInteger(*it))
                item = *value;
        }
    };
    const auto text = [&pairs](const char16_t* key, QString& item) {
        if (const auto it = pairs.constFind(QString::fromUtf16(key)); it != pairs.constEnd())
            item = *it;
    };

    const int interval = m_interval;
    const qint64 library = m_library;
    const QString language = m_language;
    const auto look = std::tuple(m_theme, m_fontSize, m_opacity, m_radius, m_font);

    integer(u"overlay_interval", m_interval);
    m_interval = std::max(m_interval, shortestInterval);
    integer(u"active_library_id", m_library);
    text(u"target_language", m_language);
    text(u"overlay_theme", m_theme);
    integer(u"overlay_font_size", m_fontSize);
    m_fontSize = std::clamp(m_fontSize, 1, 400);
    integer(u"overlay_opacity", m_opacity);
    m_opacity = std::clamp(m_opacity, 0, 100);
    integer(u"overlay_radius", m_radius);
    m_radius = std::max(m_radius, 0);
    text(u"app_font", m_font);

    if (look != std::tuple(m_theme, m_fontSize, m_opacity, m_radius, m_font))
        emit lookChanged();
    if (m_interval != interval)
        restartTimer();
    if (!startSequence && (m_library != library || m_language != language)) {
        restartTimer();
        store::runDetached(runStartSequence(), u"overlay start"_s);
    }
    if (const auto it = pairs.constFind(u"overlay_auto_speak"_s); it != pairs.constEnd())
        setAutoSpeak(*it == u"true");
    co_return pairs;
}

QCoro::Task<std::optional<QVariantMap>> OverlayCard::randomWord()
{
    const qint64 library = m_library;
    const QString language = m_language;
    const Random random = m_random;
    DatabaseBridge* db = co_await page().openDatabase();
    co_return co_await store::fetchOverlayWord(*db, library, language, random);
}

QCoro::Task<> OverlayCard::fetchWord()
{
    const QPointer guard(this);
    std::optional<QVariantMap> word;
    try {
        word = co_await randomWord();
    } catch (const store::DatabaseError& error) {
        qCDebug(lcOverlay).noquote() << "no word fetched:" << error.message();
    }
    if (!guard)
        co_return;
    if (word)
        setWord(std::move(*word));
    else if (m_word && m_translationLanguage != m_language)
        renderTranslation(); // the word stays: show it in the language chosen since
}

QString OverlayCard::field(QStringView name) const
{
    return m_word ? m_word->value(name.toString()).toString() : QString();
}

void OverlayCard::setWord(QVariantMap word)
{
    if (!m_word && !std::exchange(m_hadWord, true))
        qCInfo(lcOverlayStartup).noquote() << "first card at" << platform::millisecondsSinceProcessStart();
    m_word = std::move(word);
    renderTranslation();
    autoSpeakIfDue();
}

void OverlayCard::renderTranslation()
{
    m_translation
        = page().translations().displayTranslation(field(u"word_en"), field(u"word_ru"), m_language);
    m_translationLanguage = m_language;
    emit wordChanged();
}

void OverlayCard::setWindow(QWindow* window)
{
    if (m_window == window)
        return;
    m_window = window;
    if (m_window)
        platform::setWindowOpacity(*m_window, m_fade.value());
    emit windowChanged();
}

void OverlayCard::setShown(bool shown)
{
    if (std::exchange(m_shown, shown) == shown)
        return;
    m_fade.fadeTo(shown ? 1 : 0);
    emit shownChanged();
    autoSpeakIfDue();
}

void OverlayCard::setAutoSpeak(bool on)
{
    if (std::exchange(m_autoSpeak, on) != on)
        autoSpeakIfDue();
}

void OverlayCard::autoSpeakIfDue()
{
    if (m_autoSpeak && m_word && m_shown)
        speak();
}

void OverlayCard::speak()
{
    if (!m_word)
        return;
    const QString word = wordEn();
    emit pronounced(word);
    store::runDetached(page().pronunciation().playPronunciationAsync(word), u"overlay speech"_s);
}

void OverlayCard::restartTimer()
{
    m_timer.start(m_interval);
}

int OverlayCard::transcriptionSize() const
{
    return ui::transcriptionSize(m_fontSize);
}

int OverlayCard::translationSize() const
{
    return ui::translationSize(m_fontSize);
}

QString OverlayCard::background() const
{
    return cardBackground(overlayTheme(m_theme).bg, m_opacity);
}

QString OverlayCard::fontFamily() const
{
    const AppFont* font = findAppFont(m_font);
    return QString::fromUtf16(font ? font->family : defaultFontFamily);
}

QString OverlayCard::fontFamilyName() const
{
    const QString family = firstFamily(fontFamily());
    loadFontFamily(family); // loaded once, when first drawn
    return family;
}

QColor OverlayCard::backgroundColor() const
{
    return cssColor(background());
}

QColor OverlayCard::borderColor() const
{
    return cssColor(overlayTheme(m_theme).border);
}

QColor OverlayCard::textPrimary() const
{
    return cssColor(overlayTheme(m_theme).textPrimary);
}

QColor OverlayCard::textSecondary() const
{
    return cssColor(overlayTheme(m_theme).textSecondary);
}

QColor OverlayCard::textMuted() const
{
    return cssColor(overlayTheme(m_theme).textMuted);
}

} // namespace mirvo::ui
