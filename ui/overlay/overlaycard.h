#pragma once

#include "overlay/fade.h"
#include "platform/fullscreenwatch.h"
#include "store/clock.h"
#include "store/overlayquiet.h"
#include "store/overlaystore.h"
#include "store/pacing.h"
#include "store/pagebound.h"
#include "store/settingvalues.h"

#include <chrono>
#include <functional>
#include <optional>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <QVariantMap>
#include <QWindow>

namespace mirvo::ui {

// The overlay's word card: which word it shows and how it looks. Every `interval` ms it
// fades out, waits 400 ms, picks a random unlearned word of the active library and fades
// in. It only reads the store; QML lays it out and animates the opacity.
class OverlayCard : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasWord READ hasWord NOTIFY wordChanged)
    Q_PROPERTY(QString wordEn READ wordEn NOTIFY wordChanged)
    Q_PROPERTY(QString transcription READ transcription NOTIFY wordChanged)
    Q_PROPERTY(QString translation READ translation NOTIFY wordChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // How far the card has faded in, 0 to 1: the window's opacity.
    Q_PROPERTY(double fade READ fade NOTIFY fadeChanged)
    // The window that fades with the card.
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(int fontSize READ fontSize NOTIFY lookChanged)
    Q_PROPERTY(int transcriptionSize READ transcriptionSize NOTIFY lookChanged)
    Q_PROPERTY(int translationSize READ translationSize NOTIFY lookChanged)
    Q_PROPERTY(int radius READ radius NOTIFY lookChanged)
    Q_PROPERTY(QString fontFamily READ fontFamilyName NOTIFY lookChanged)
    Q_PROPERTY(QColor background READ backgroundColor NOTIFY lookChanged)
    Q_PROPERTY(QColor border READ borderColor NOTIFY lookChanged)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY lookChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY lookChanged)
    Q_PROPERTY(QColor textMuted READ textMuted NOTIFY lookChanged)

public:
    using Sleep = store::Sleep;
    using Random = store::Random;

    explicit OverlayCard(QObject* parent = nullptr);
    OverlayCard(QObject* parent, Sleep sleep);
    // For tests: a page of its own and a wait that need not take real time.
    OverlayCard(store::PageContext& page, Sleep sleep, QObject* parent = nullptr);

    static constexpr std::chrono::milliseconds fadeWait{400};

    [[nodiscard]] bool hasWord() const { return m_word.has_value(); }
    [[nodiscard]] QString wordEn() const { return field(u"word_en"); }
    [[nodiscard]] QString transcription() const { return field(u"transcription"); }
    [[nodiscard]] QString translation() const { return m_translation; }
    [[nodiscard]] qint64 wordId() const
    {
        return m_word ? m_word->value(QStringLiteral("id")).toLongLong() : 0;
    }
    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] double fade() const { return m_fade.value(); }
    [[nodiscard]] const Fade& fading() const { return m_fade; }
    [[nodiscard]] QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);

    [[nodiscard]] int interval() const { return m_interval; }
    [[nodiscard]] qint64 library() const { return m_library; }
    [[nodiscard]] const QString& language() const { return m_language; }
    [[nodiscard]] bool autoSpeak() const { return m_autoSpeak; }

    [[nodiscard]] int fontSize() const { return m_fontSize; }
    [[nodiscard]] int transcriptionSize() const;
    [[nodiscard]] int translationSize() const;
    [[nodiscard]] int radius() const { return m_radius; }
    [[nodiscard]] QString background() const; // the CSS text
    [[nodiscard]] QString fontFamily() const; // the CSS text
    [[nodiscard]] QString fontFamilyName() const;
    [[nodiscard]] QColor backgroundColor() const;
    [[nodiscard]] QColor borderColor() const;
    [[nodiscard]] QColor textPrimary() const;
    [[nodiscard]] QColor textSecondary() const;
    [[nodiscard]] QColor textMuted() const;

    // Draws from `random` instead of the system's generator (tests).
    void setRandom(Random random) { m_random = std::move(random); }

    // How the store draws the card's word (tests).
    static constexpr qint64 directDrawLimit = store::overlayDirectDrawLimit;
    static constexpr int positionTries = store::overlayPositionTries;

    // The timer that drives the change cycle (tests read its interval and restart).
    [[nodiscard]] const QTimer& timer() const { return m_timer; }

    // Why the card is out of sight: a pause or a full-screen window in front. While quiet,
    // the card is faded out, its window hidden and its timer stopped.
    [[nodiscard]] store::CardQuiet quiet() const { return m_quiet; }
    [[nodiscard]] const QDateTime& pausedUntil() const { return m_pausedUntil; }
    // Reads the time from `clock` instead of the system's (tests).
    void setClock(const store::Clock& clock) { m_clock = &clock; }
    // The screen a full-screen window in front covers, or none: the watch's report.
    void setFullScreenFront(const QRect& screen);

    // One change cycle: fade out, wait, fetch, fade in.
    QCoro::Task<> changeCycle();
    // Reads the card's settings; the rows found. With `startSequence`, a new library or
    // language is left to the sequence that is already running.
    QCoro::Task<store::SettingRows> readSettings(bool startSequence = false);
    QCoro::Task<> runStartSequence();
    // One random word of the library that is not learned in the language, or none.
    QCoro::Task<std::optional<QVariantMap>> randomWord();

signals:
    void wordChanged();
    void shownChanged();
    void fadeChanged();
    void windowChanged();
    void lookChanged();
    // Asked to pronounce a word (for tests; the card's player does the speaking).
    void pronounced(const QString& word);

protected:
    void start() override;

private:
    void wireTimer();
    QString field(QStringView name) const;
    QCoro::Task<> fetchWord();
    void setWord(QVariantMap word);
    void renderTranslation();
    void releaseOldTexts();
    void setShown(bool shown);
    void setAutoSpeak(bool on);
    void autoSpeakIfDue();
    void speak();
    void restartTimer();
    void follow(const QString& name, const QVariantMap& payload);
    QCoro::Task<> rereadSettings();
    [[nodiscard]] QRect cardScreen() const;
    void applyQuiet();
    QCoro::Task<> comeBack();
    QCoro::Task<> showNextWord();

    Sleep m_sleep;
    Random m_random;
    QTimer m_timer;
    std::optional<QVariantMap> m_word;
    bool m_hadWord = false; // for the start-up figure
    QString m_translation;
    QString m_translationLanguage;
    bool m_shown = false;
    Fade m_fade;
    QPointer<QWindow> m_window;
    bool m_listening = false;

    const store::Clock* m_clock = &store::systemClock();
    std::unique_ptr<platform::FullScreenWatch> m_watch;
    QRect m_fullScreenFront;
    QDateTime m_pausedUntil;
    QTimer m_pauseTimer; // ends the pause
    store::CardQuiet m_quiet = store::CardQuiet::Shown;
    bool m_hidWindow = false; // the window was shown when the card went quiet
    bool m_quietFullScreen
        = store::settingFlag(store::settingDefault(store::SettingKey::OverlayQuietFullscreen));

    int m_interval = store::defaultNumber(store::SettingKey::OverlayInterval);
    qint64 m_library = store::defaultNumber(store::SettingKey::ActiveLibraryId);
    QString m_theme = store::settingDefault(store::SettingKey::OverlayTheme);
    int m_fontSize = store::defaultNumber(store::SettingKey::OverlayFontSize);
    int m_opacity = store::defaultNumber(store::SettingKey::OverlayOpacity);
    int m_radius = store::defaultNumber(store::SettingKey::OverlayRadius);
    QString m_font = store::settingDefault(store::SettingKey::AppFont);
    QString m_language = store::settingDefault(store::SettingKey::TargetLanguage);
    bool m_autoSpeak = store::settingFlag(store::settingDefault(store::SettingKey::OverlayAutoSpeak));
};

} // namespace mirvo::ui
