#include "overlay/overlaycard.h"

#include "overlay/overlaylook.h"
#include "platform/processclock.h"
#include "platform/windowing.h"
#include "shared/appfonts.h"
#include "shared/fonts.h"
#include "store/settingsstore.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcOverlay, "mirvo.overlay")
Q_LOGGING_CATEGORY(lcOverlayStartup, "mirvo.startup")

namespace mirvo::ui {

using namespace Qt::StringLiterals;
using store::DatabaseBridge;
using store::realSleep;
using store::Rows;
using store::SettingKey;
using store::SettingRows;
using store::systemRandom;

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
    const SettingRows rows = co_await readSettings(true);
    if (!guard)
        co_return;
    co_await fetchWord();
    if (!guard)
        co_return;
    // On a first start the store became ready well after the page loaded: the next
    // change is a full interval after this word, as on every later start.
    restartTimer();
    setShown(true);
    if (rows.flag(SettingKey::OverlayEnabled, true))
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

QCoro::Task<SettingRows> OverlayCard::readSettings(bool startSequence)
{
    const QPointer guard(this);
    SettingRows rows;
    // GCC 12: no braced lists inside co_await
    QList<SettingKey> keys{SettingKey::OverlayInterval, SettingKey::ActiveLibraryId,
        SettingKey::TargetLanguage, SettingKey::OverlayTheme, SettingKey::OverlayFontSize,
        SettingKey::OverlayOpacity, SettingKey::OverlayRadius, SettingKey::AppFont,
        SettingKey::OverlayAutoSpeak, SettingKey::OverlayEnabled};
    try {
        DatabaseBridge* db = co_await page().openDatabase();
        rows = co_await store::readSettingRows(*db, std::move(keys));
    } catch (const store::DatabaseError& error) {
        qCDebug(lcOverlay).noquote() << "settings not read:" << error.message();
        co_return SettingRows();
    }
    if (!guard)
        co_return rows;

    const int interval = m_interval;
    const qint64 library = m_library;
    const QString language = m_language;
    const auto look = std::tuple(m_theme, m_fontSize, m_opacity, m_radius, m_font);

    // A value without a leading integer keeps what is held.
    m_interval = rows.number(SettingKey::OverlayInterval, m_interval);
    m_library = rows.number(SettingKey::ActiveLibraryId, int(m_library));
    m_language = rows.text(SettingKey::TargetLanguage, m_language);
    m_theme = rows.text(SettingKey::OverlayTheme, m_theme);
    m_fontSize = rows.number(SettingKey::OverlayFontSize, m_fontSize);
    m_opacity = rows.number(SettingKey::OverlayOpacity, m_opacity);
    m_radius = rows.number(SettingKey::OverlayRadius, m_radius);
    m_font = rows.text(SettingKey::AppFont, m_font);

    if (look != std::tuple(m_theme, m_fontSize, m_opacity, m_radius, m_font))
        emit lookChanged();
    if (m_interval != interval)
        restartTimer();
    if (!startSequence && (m_library != library || m_language != language)) {
        restartTimer();
        store::runDetached(runStartSequence(), u"overlay start"_s);
    }
    if (rows.contains(SettingKey::OverlayAutoSpeak))
        setAutoSpeak(rows.flag(SettingKey::OverlayAutoSpeak, m_autoSpeak));
    co_return rows;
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
