/*
 * Shows one word at a time and decides when the card may be seen. A repeating timer and bus events
 * start coroutines that fade out, fetch a word and fade in, while applyQuiet turns pause and
 * full-screen state into one value that gates both timer and visibility. Settings are read into
 * members, and a changed interval, library or language restarts the timer. The coroutines run
 * detached and the card may be destroyed while they wait, so they check a QPointer before touching
 * members again.
 */
#include "overlay/overlaycard.h"

#include "overlay/overlaylook.h"
#include "platform/processclock.h"
#include "platform/windowing.h"
#include "shared/appfonts.h"
#include "shared/fonts.h"
#include "store/settingsstore.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QScreen>

Q_LOGGING_CATEGORY(lcOverlay, "mirvo.overlay")
Q_LOGGING_CATEGORY(lcOverlayStartup, "mirvo.startup")

namespace mirvo::ui {

using namespace Qt::StringLiterals;
using store::CardQuiet;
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
    // The opacity goes straight to the window, and fadeChanged follows for bindings. m_window is a
    // QPointer, so a destroyed window reads as null here and the fade carries on without it.
    connect(&m_fade, &Fade::valueChanged, this, [this] {
        if (m_window)
            platform::setWindowOpacity(*m_window, m_fade.value());
        emit fadeChanged();
    });
    m_timer.setInterval(m_interval);
    connect(
        &m_timer, &QTimer::timeout, this, [this] { store::runDetached(changeCycle(), u"overlay change"_s); });
    m_pauseTimer.setSingleShot(true);
    connect(&m_pauseTimer, &QTimer::timeout, this, &OverlayCard::applyQuiet);
}

void OverlayCard::start()
{
    try {
        store::EventBus& bus = page().bus();
        // The bus is fetched first: if that throws, m_listening stays false and a later start can
        // still connect. The exchange keeps a repeated start from connecting twice, which would
        // run each event's reaction twice.
        if (!std::exchange(m_listening, true))
            connect(&bus, &store::EventBus::delivered, this, &OverlayCard::follow);
    } catch (const store::DatabaseError& error) {
        qCWarning(lcOverlay).noquote() << "the card has no page:" << error.message();
        return;
    }
    if (!m_watch) {
        m_watch = platform::FullScreenWatch::create();
        connect(m_watch.get(), &platform::FullScreenWatch::changed, this, &OverlayCard::setFullScreenFront);
        // Takes the state at creation, so a full-screen window already in front is known without
        // waiting for a signal. It takes effect at the next applyQuiet, normally at the end of
        // readSettings.
        m_fullScreenFront = m_watch->screen();
    }
    restartTimer();
    store::runDetached(runStartSequence(), u"overlay start"_s);
}

void OverlayCard::follow(const QString& name, const QVariantMap&)
{
    if (name == QLatin1StringView(store::events::settingsChanged))
        store::runDetached(rereadSettings(), u"overlay settings"_s);
    else if (name == QLatin1StringView(store::events::speakCurrentWord))
        speak();
    else if (name == QLatin1StringView(store::events::showNextWord))
        store::runDetached(showNextWord(), u"overlay next word"_s);
}

QCoro::Task<> OverlayCard::showNextWord()
{
    // Restarting first gives the requested word a full interval before the next automatic change.
    // While the card is quiet this stops the timer instead.
    restartTimer();
    co_await changeCycle();
}

QRect OverlayCard::cardScreen() const
{
    const QScreen* screen = m_window ? m_window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

void OverlayCard::setFullScreenFront(const QRect& screen)
{
    m_fullScreenFront = screen;
    applyQuiet();
}

void OverlayCard::applyQuiet()
{
    const QDateTime now = m_clock->now();
    // An empty report must be ruled out first: with no screen, cardScreen is also an empty QRect,
    // and the two would compare equal.
    const bool fullScreen = !m_fullScreenFront.isEmpty() && m_fullScreenFront == cardScreen();
    const CardQuiet quiet = store::cardQuiet({m_quietFullScreen, fullScreen, m_pausedUntil}, now);
    if (quiet == CardQuiet::Paused)
        m_pauseTimer.start(store::msUntil(m_pausedUntil, now)); // once more if it fires early
    else
        m_pauseTimer.stop();
    const CardQuiet was = std::exchange(m_quiet, quiet);
    // Only crossing between shown and quiet needs action. A change from one quiet reason to
    // another just updates m_quiet, since the card is already out of sight.
    if ((was == CardQuiet::Shown) == (quiet == CardQuiet::Shown))
        return;
    qCDebug(lcOverlay) << "card" << (quiet == CardQuiet::Shown ? "back" : "quiet");
    if (quiet == CardQuiet::Shown) {
        store::runDetached(comeBack(), u"overlay back"_s);
        return;
    }
    m_timer.stop();
    setShown(false);
    // Remembers the window only if it was visible, so comeBack does not open one that was already
    // hidden.
    if (m_window && m_window->isVisible()) {
        m_hidWindow = true;
        // The lambda takes the page as a parameter instead of capturing it. A coroutine frame
        // keeps its parameters, but captures live in the closure, which is gone after this
        // statement while the coroutine may still be waiting.
        store::runDetached(
            [](store::PageContext& page) -> QCoro::Task<> { co_await page.invoke(u"hide_overlay"_s); }(
                                             page()),
            u"overlay hide"_s);
    }
}

QCoro::Task<> OverlayCard::comeBack()
{
    const QPointer guard(this);
    co_await fetchWord();
    // The card may have gone quiet again during the fetch. Leaving before m_hidWindow is cleared
    // lets the next return still show the window.
    if (!guard || m_quiet != CardQuiet::Shown)
        co_return;
    releaseOldTexts();
    if (std::exchange(m_hidWindow, false)) {
        co_await page().invoke(u"show_overlay"_s); // a failure is ignored
        if (!guard || m_quiet != CardQuiet::Shown)
            co_return;
    }
    setShown(true);
    restartTimer();
}

QCoro::Task<> OverlayCard::rereadSettings()
{
    co_await readSettings();
}

QCoro::Task<> OverlayCard::runStartSequence()
{
    const QPointer guard(this);
    // Passing true keeps readSettings from launching a second start sequence when the stored
    // library or language differs from the defaults held so far. If the read fails, the rows are
    // empty and the sequence goes on with the held values.
    const SettingRows rows = co_await readSettings(true);
    if (!guard)
        co_return;
    co_await fetchWord();
    if (!guard)
        co_return;
    // On a first start the store became ready well after the page loaded: the next
    // change is a full interval after this word, as on every later start.
    restartTimer();
    // readSettings may have just found a pause or a full-screen window. The word is fetched but
    // kept hidden, and comeBack shows the window later if the overlay is enabled.
    if (m_quiet != CardQuiet::Shown) {
        m_hidWindow = rows.flag(SettingKey::OverlayEnabled, true); // shown when it comes back
        co_return;
    }
    setShown(true);
    if (rows.flag(SettingKey::OverlayEnabled, true))
        co_await page().invoke(u"show_overlay"_s); // a failure is ignored
}

QCoro::Task<> OverlayCard::changeCycle()
{
    const QPointer guard(this);
    setShown(false);
    // Must last at least as long as Fade::durationMs (both are 400 ms), or the text would change
    // while the card is still partly visible.
    co_await m_sleep(fadeWait);
    if (!guard)
        co_return;
    co_await fetchWord();
    if (!guard)
        co_return;
    releaseOldTexts();
    setShown(m_quiet == CardQuiet::Shown); // a word asked for while quiet waits out of sight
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
        SettingKey::OverlayAutoSpeak, SettingKey::OverlayEnabled, SettingKey::OverlayQuietFullscreen,
        SettingKey::OverlayPausedUntil};
    try {
        DatabaseBridge* db = co_await page().openDatabase();
        rows = co_await store::readSettingRows(*db, std::move(keys));
    } catch (const store::DatabaseError& error) {
        qCDebug(lcOverlay).noquote() << "settings not read:" << error.message();
        co_return SettingRows();
    }
    if (!guard)
        co_return rows;

    // Keeps the old values so that the comparisons below signal or restart only on a real change.
    // Rereading identical settings leaves the timer's countdown alone.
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
    // The held word belongs to the old library or language, so the whole start sequence runs again
    // with the new values. During a start sequence the fetch that follows already uses them.
    if (!startSequence && (m_library != library || m_language != language)) {
        restartTimer();
        store::runDetached(runStartSequence(), u"overlay start"_s);
    }
    if (rows.contains(SettingKey::OverlayAutoSpeak))
        setAutoSpeak(rows.flag(SettingKey::OverlayAutoSpeak, m_autoSpeak));
    m_quietFullScreen = rows.flag(SettingKey::OverlayQuietFullscreen, m_quietFullScreen);
    if (rows.contains(SettingKey::OverlayPausedUntil))
        m_pausedUntil = store::readPause(rows.text(SettingKey::OverlayPausedUntil, {}));
    // Runs last because it judges by m_quietFullScreen and m_pausedUntil, both set just above.
    applyQuiet();
    co_return rows;
}

QCoro::Task<std::optional<QVariantMap>> OverlayCard::randomWord()
{
    // Copies what the query needs before the first wait. Nothing after it touches the card, which
    // may be gone or hold other settings by then.
    const qint64 library = m_library;
    const QString language = m_language;
    const Random random = m_random;
    DatabaseBridge* db = co_await page().openDatabase();
    co_return co_await store::fetchOverlayWord(*db, library, language, random);
}

// Replaces the word only when one was found. A database error or an empty result keeps the old
// word on the card.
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
    // The word is stored before renderTranslation, which reads its fields and then emits
    // wordChanged, so bindings see word and translation change together. In a change cycle the
    // card is still hidden here, so automatic speech waits for setShown(true).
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
    // Without this, the old window's screen and visibility signals would still steer the card.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window) {
        // The fade signals only when its value changes, so a new window must be given the current
        // opacity at once.
        platform::setWindowOpacity(*m_window, m_fade.value());
        // A card moved to another monitor leaves or meets the full-screen window.
        connect(m_window, &QWindow::screenChanged, this, &OverlayCard::applyQuiet);
        // Shown by the user while quiet: from then on the window is theirs to hide, and the
        // card does not show it again when it comes back.
        connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (visible && m_quiet != CardQuiet::Shown)
                m_hidWindow = false;
        });
    }
    emit windowChanged();
}

void OverlayCard::setShown(bool shown)
{
    // Asking for the state already held does nothing, so the word is not spoken a second time.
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

// Called when a word arrives, when visibility changes and when the setting changes, so whichever
// condition is met last triggers the speech.
void OverlayCard::autoSpeakIfDue()
{
    if (m_autoSpeak && m_word && m_shown)
        speak();
}

// Also reached from the bus event, where it speaks even if the card is hidden or automatic speech
// is off.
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
    // Starting a running QTimer resets its countdown, so each call gives a full interval from now.
    // In quiet the timer stays stopped, and comeBack starts it again.
    if (m_quiet == CardQuiet::Shown)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

int OverlayCard::transcriptionSize() const
{
    // The ui:: prefix is needed: the bare name would find this member, which hides the free
    // function.
    return ui::transcriptionSize(m_fontSize);
}

int OverlayCard::translationSize() const
{
    return ui::translationSize(m_fontSize);
}

QString OverlayCard::background() const
{
    // The theme's own alpha gives way to the opacity setting: dark at 50 becomes "rgba(8, 8, 8,
    // 0.5)".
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
