#pragma once

#include "main/statistics/progressrules.h"
#include "store/clock.h"
#include "store/loadstate.h"
#include "store/pagebound.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace mirvo::ui {

// One library of the mastery panel.
struct LibraryProgress
{
    Q_GADGET
    QML_VALUE_TYPE(libraryProgress)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 learned MEMBER learned)
    Q_PROPERTY(qint64 words MEMBER words)
    Q_PROPERTY(int percent MEMBER percent)

public:
    QString name;
    qint64 learned = 0;
    qint64 words = 0;
    int percent = 0;

    friend bool operator==(const LibraryProgress&, const LibraryProgress&) = default;
};

// One square of the activity calendar; the days after today are empty.
struct ActivityDay
{
    Q_GADGET
    QML_VALUE_TYPE(activityDay)
    Q_PROPERTY(QString key MEMBER key)
    // 0 to 4, how busy the day was.
    Q_PROPERTY(int level MEMBER level)
    Q_PROPERTY(bool today MEMBER today)
    Q_PROPERTY(bool empty READ empty)

public:
    QString key;
    int level = 0;
    bool today = false;
    [[nodiscard]] bool empty() const { return key.isEmpty(); }

    friend bool operator==(const ActivityDay&, const ActivityDay&) = default;
};
using ActivityColumn = QList<ActivityDay>;

// One achievement tile.
struct AchievementState
{
    Q_GADGET
    QML_VALUE_TYPE(achievementState)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString colour MEMBER colour)
    Q_PROPERTY(bool unlocked MEMBER unlocked)

public:
    QString title;
    QString description;
    QString icon;
    QString colour;
    bool unlocked = false;
};

// The figures of the progress screen, computed afresh from the store: on the first load and
// whenever the language changes. Everything is published at once; `loading` is true while
// a load runs, and after a failed one `error` holds the store's message.
class ProgressStatistics : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(qint64 xp READ xp NOTIFY figuresChanged)
    Q_PROPERTY(int level READ level NOTIFY figuresChanged)
    Q_PROPERTY(QString rank READ rank NOTIFY figuresChanged)
    Q_PROPERTY(qint64 xpToNext READ xpToNext NOTIFY figuresChanged)
    // 0 to 100, of the way through the current level.
    Q_PROPERTY(double levelProgress READ levelProgress NOTIFY figuresChanged)
    Q_PROPERTY(qint64 learned READ learned NOTIFY figuresChanged)
    Q_PROPERTY(qint64 reviews READ reviews NOTIFY figuresChanged)
    Q_PROPERTY(int currentStreak READ currentStreak NOTIFY figuresChanged)
    Q_PROPERTY(int longestStreak READ longestStreak NOTIFY figuresChanged)
    // libraryProgress values in library order.
    Q_PROPERTY(QVariantList libraries READ librariesValue NOTIFY figuresChanged)
    // 13 week columns, oldest first, each a list of 7 activityDay values from Sunday.
    Q_PROPERTY(QVariantList calendar READ calendarValue NOTIFY figuresChanged)
    // achievementState values in id order.
    Q_PROPERTY(QVariantList achievements READ achievementsValue NOTIFY figuresChanged)
    Q_PROPERTY(int unlockedCount READ unlockedCount NOTIFY figuresChanged)

public:
    explicit ProgressStatistics(QObject* parent = nullptr);
    ProgressStatistics(store::PageContext& page, const store::Clock& clock,
        QString language = QStringLiteral("ru"), QObject* parent = nullptr);

    [[nodiscard]] const QString& language() const { return m_language; }
    void setLanguage(const QString& language);
    [[nodiscard]] bool loading() const { return m_load.loading(); }
    [[nodiscard]] const QString& error() const { return m_load.error(); }

    [[nodiscard]] qint64 xp() const { return m_xp; }
    [[nodiscard]] int level() const { return m_level.number; }
    [[nodiscard]] QString rank() const { return m_level.rank; }
    [[nodiscard]] qint64 xpToNext() const { return m_level.toNext; }
    [[nodiscard]] double levelProgress() const { return m_level.percent; }
    [[nodiscard]] qint64 learned() const { return m_totals.learned; }
    [[nodiscard]] qint64 reviews() const { return m_totals.reviews; }
    [[nodiscard]] int currentStreak() const { return m_currentStreak; }
    [[nodiscard]] int longestStreak() const { return int(m_totals.longestStreak); }
    [[nodiscard]] const progress::Totals& totals() const { return m_totals; }
    [[nodiscard]] const QList<LibraryProgress>& libraries() const { return m_libraries; }
    [[nodiscard]] const QList<ActivityColumn>& calendar() const { return m_calendar; }
    [[nodiscard]] const QList<AchievementState>& achievements() const { return m_achievements; }
    [[nodiscard]] int unlockedCount() const { return m_unlockedCount; }

    QCoro::Task<> refreshAsync();
    Q_INVOKABLE void refresh();

signals:
    void languageChanged();
    void loadingChanged();
    void errorChanged();
    void figuresChanged();

protected:
    void start() override;

private:
    QCoro::Task<> fetchAsync();
    void publish(const progress::Screen& screen);
    [[nodiscard]] QVariantList librariesValue() const;
    [[nodiscard]] QVariantList calendarValue() const;
    [[nodiscard]] QVariantList achievementsValue() const;

    [[nodiscard]] QDateTime now() const;

    const store::Clock* m_clock = nullptr; // none: the system's time
    QString m_language = QStringLiteral("ru");
    store::LoadState m_load{this, true};
    int m_loads = 0; // only the latest load publishes

    qint64 m_xp = 0;
    progress::Level m_level = progress::levelOf(0);
    progress::Totals m_totals;
    int m_currentStreak = 0;
    QList<LibraryProgress> m_libraries;
    QList<ActivityColumn> m_calendar;
    QList<AchievementState> m_achievements;
    int m_unlockedCount = 0;
};

} // namespace mirvo::ui
