#pragma once

#include "store/clock.h"
#include "store/statisticsstore.h"

#include <array>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The rules of the progress screen: experience and level, streaks, the activity calendar,
// achievements and finished libraries. Pure functions; "now" is always passed in, as the
// local time a Clock answers. Days are UTC day keys ("YYYY-MM-DD").
namespace mirvo::ui::progress {

[[nodiscard]] qint64 experience(qint64 learned, qint64 reviews);

struct Level
{
    int number = 1;
    qint64 floor = 0; // the first XP of this level
    qint64 threshold = 50; // the first XP of the next one
    double percent = 0; // of the way from floor to threshold
    qint64 toNext = 50;
    QString rank;
};
[[nodiscard]] Level levelOf(qint64 xp);
[[nodiscard]] QString rankOf(int level);

// Consecutive days up to today, or up to yesterday while today has no activity yet.
[[nodiscard]] int currentStreak(const QSet<QString>& days, const QDateTime& now);
// The longest run of consecutive days; `days` in any order.
[[nodiscard]] int longestStreak(QStringList days);

// 0 to 4: how busy a day with `value` words was beside the busiest loaded day.
[[nodiscard]] int intensityLevel(qint64 value, qint64 peak);

constexpr int calendarWeeks = 13;

struct CalendarCell
{
    QString key; // empty for the days after today
    bool today = false;
    [[nodiscard]] bool empty() const { return key.isEmpty(); }
};
// Week columns from the oldest, each from Sunday (0) to Saturday (6), the last one holding
// today in its local weekday's row.
using CalendarWeek = std::array<CalendarCell, 7>;
[[nodiscard]] std::array<CalendarWeek, calendarWeeks> calendarCells(const QDateTime& now);

struct LibraryMastery
{
    QString name;
    qint64 learned = 0;
    qint64 words = 0;
};
// Rounded learned share of the words; 0 without words.
[[nodiscard]] int masteryPercent(const LibraryMastery& library);
// A library without words is never finished.
[[nodiscard]] bool finished(const LibraryMastery& library);
[[nodiscard]] int finishedCount(const QList<LibraryMastery>& libraries);

struct Totals
{
    qint64 learned = 0;
    qint64 reviews = 0;
    qint64 longestStreak = 0;
    qint64 activityDays = 0;
    qint64 bestDay = 0; // words learned on the busiest day
    qint64 finishedLibraries = 0;
};

struct Achievement
{
    // What an achievement counts; Never stays locked.
    enum class Measure { Learned, Reviews, LongestStreak, ActivityDays, BestDay, FinishedLibraries, Never };

    QString title;
    QString description;
    QString icon;
    QString colour;
    Measure measure = Measure::Never;
    qint64 atLeast = 0;

    [[nodiscard]] bool unlocked(const Totals& totals) const;
};
constexpr int achievementCount = 20;
[[nodiscard]] const std::array<Achievement, achievementCount>& achievements();

// The activity the calendar shows goes back this many days; older days count in the totals only.
constexpr int recentDays = 90;
// The first day key of the store's recent activity at `now`.
[[nodiscard]] QString firstRecentDay(const QDateTime& now);

struct CalendarDay
{
    CalendarCell cell;
    int level = 0; // intensityLevel of the day's words; 0 when empty
};
using ActivityWeek = std::array<CalendarDay, 7>;

// Everything the progress screen shows.
struct Screen
{
    Totals totals;
    qint64 xp = 0;
    Level level = levelOf(0);
    int currentStreak = 0;
    QList<LibraryMastery> libraries; // in the store's order
    std::array<ActivityWeek, calendarWeeks> calendar{};
    std::array<bool, achievementCount> unlocked{}; // in achievements() order
    int unlockedCount = 0;
};
// The screen made of the store's figures at `now`. Learned rows of a word that is gone
// count in the total only.
[[nodiscard]] Screen screenOf(const store::StatisticsFigures& figures, const QDateTime& now);

} // namespace mirvo::ui::progress
