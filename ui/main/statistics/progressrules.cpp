/*
 * Turns stored learning figures into what the statistics screen shows: level, streaks, a shaded
 * calendar, library mastery and achievements. screenOf() joins the other functions: it gathers the
 * totals first, because experience and achievements are computed from them, then shades the
 * calendar against the busiest recent day. Nothing is remembered between calls except constant
 * tables, and the current time is passed in. Days travel as ISO date texts, so sorting the texts
 * sorts the dates.
 */
#include "main/statistics/progressrules.h"

#include <algorithm>
#include <cmath>
#include <QHash>

namespace mirvo::ui::progress {

using namespace Qt::StringLiterals;
using store::dayKeyBefore;

qint64 experience(qint64 learned, qint64 reviews)
{
    // The counts come from stored rows, which an imported file may fill with any number:
    // a count is taken as 0 to a trillion, so the sum and its level stay in range.
    const auto bounded = [](qint64 count) { return std::clamp<qint64>(count, 0, 1'000'000'000'000); };
    // The largest result is 17 trillion, well within qint64. 10 learned words and 30 reviews give
    // 150 + 60 = 210.
    return bounded(learned) * 15 + bounded(reviews) * 2;
}

QString rankOf(int level)
{
    static const QStringList ranks{
        u"Newbie"_s, u"Explorer"_s, u"Scholar"_s, u"Polyglot"_s, u"Master"_s, u"Legend"_s, u"Immortal"_s};
    // Five levels share a rank, except that the first has only levels 1 to 4. Level 5 begins
    // Explorer, and from level 30 on the rank stays Immortal.
    return ranks.at(std::clamp(level / 5, 0, int(ranks.size()) - 1));
}

// Level n runs from 50 * (n - 1)² up to, but not including, 50 * n². For 210 experience the root
// is about 2.05, so the level is 3, with floor 200, threshold 450, 4 percent done and 240 to go.
// Negative experience counts as 0, and the threshold is always above the floor, so the division is
// never by zero.
Level levelOf(qint64 xp)
{
    xp = std::max<qint64>(xp, 0);
    // The square root may land a hair off at exact squares: settle on integers.
    auto level = qint64(std::sqrt(double(xp) / 50.0)) + 1;
    while (50 * level * level <= xp)
        ++level;
    while (level > 1 && 50 * (level - 1) * (level - 1) > xp)
        --level;
    Level result;
    result.number = int(level);
    result.floor = 50 * (level - 1) * (level - 1);
    result.threshold = 50 * level * level;
    result.percent = double(xp - result.floor) / double(result.threshold - result.floor) * 100.0;
    result.toNext = result.threshold - xp;
    result.rank = rankOf(result.number);
    return result;
}

int currentStreak(const QSet<QString>& days, const QDateTime& now)
{
    QString key = dayKeyBefore(now, 0);
    // A day with no activity yet does not end the streak. Activity on the 8th, 9th and 10th gives
    // 3 on the 10th and still 3 on the 11th, but 0 on the 12th.
    if (!days.contains(key))
        key = dayKeyBefore(now, 1);
    // Back from there on the keys' own dates: a local conversion per day is slow.
    QDate day = QDate::fromString(key, Qt::ISODate);
    int streak = 0;
    while (days.contains(key)) {
        ++streak;
        day = day.addDays(-1);
        key = day.toString(Qt::ISODate);
    }
    return streak;
}

int longestStreak(QStringList days)
{
    days.sort();
    int longest = 0;
    int run = 0;
    QDate previous;
    for (const QString& key : days) {
        const QDate date = QDate::fromString(key, Qt::ISODate);
        // Only a step of exactly one day extends the run; a gap or an unreadable date starts again
        // at 1. So does a repeated day, so the list should hold each day once. The 1st, 2nd, 3rd
        // and 5th of a month give 3.
        run = previous.isValid() && date.isValid() && previous.daysTo(date) == 1 ? run + 1 : 1;
        longest = std::max(longest, run);
        previous = date;
    }
    return longest;
}

// A level above 1 needs both a fixed count and a share of the peak, so a few words do not look
// like a busy day when the peak is low. With a peak of 40, levels 2, 3 and 4 start at 10, 20 and
// 30; with a peak of 4, at 3, 8 and 15. The thresholds rise, so the last test that passes decides.
int intensityLevel(qint64 value, qint64 peak)
{
    const double top = double(std::max<qint64>(peak, 1));
    const auto atLeast
        = [&](double floor, double share) { return double(value) >= std::max(floor, share * top); };
    int level = 0;
    if (value > 0)
        level = 1;
    if (atLeast(3, 0.25))
        level = 2;
    if (atLeast(8, 0.5))
        level = 3;
    if (atLeast(15, 0.75))
        level = 4;
    return level;
}

std::array<CalendarWeek, calendarWeeks> calendarCells(const QDateTime& now)
{
    // Qt numbers Monday 1 to Sunday 7, and the remainder moves Sunday to the front.
    const int weekday = now.toLocalTime().date().dayOfWeek() % 7; // Sunday 0
    std::array<CalendarWeek, calendarWeeks> weeks;
    for (int x = 0; x < calendarWeeks; ++x) {
        for (int p = 0; p < 7; ++p) {
            // The last column is the current week. On a Wednesday its Sunday is 3 days back, while
            // its Thursday comes out as -1 and the cell keeps its default value.
            const int daysBack = 7 * (calendarWeeks - 1 - x) + (weekday - p);
            if (daysBack >= 0)
                weeks[x][p] = {dayKeyBefore(now, daysBack), daysBack == 0};
        }
    }
    return weeks;
}

int masteryPercent(const LibraryMastery& library)
{
    return library.words > 0 ? int(std::lround(100.0 * double(library.learned) / double(library.words))) : 0;
}

bool finished(const LibraryMastery& library)
{
    // Compares the counts rather than masteryPercent(), which rounds 199 of 200 up to 100. A
    // library without words is not finished.
    return library.words > 0 && library.learned >= library.words;
}

int finishedCount(const QList<LibraryMastery>& libraries)
{
    return int(std::ranges::count_if(libraries, finished));
}

bool Achievement::unlocked(const Totals& totals) const
{
    switch (measure) {
    case Measure::Learned:
        return totals.learned >= atLeast;
    case Measure::Reviews:
        return totals.reviews >= atLeast;
    case Measure::LongestStreak:
        return totals.longestStreak >= atLeast;
    case Measure::ActivityDays:
        return totals.activityDays >= atLeast;
    case Measure::BestDay:
        return totals.bestDay >= atLeast;
    case Measure::FinishedLibraries:
        return totals.finishedLibraries >= atLeast;
    case Measure::Never:
        return false;
    }
    return false;
}

const std::array<Achievement, achievementCount>& achievements()
{
    using M = Achievement::Measure;
    // screenOf() stores the unlocked flags by position in this table. The description repeats the
    // measure and threshold as text, so change them together.
    static const std::array<Achievement, achievementCount> all{{
        {u"First Step"_s, u"1 word learned"_s, u"rocket"_s, u"#3FB950"_s, M::Learned, 1},
        {u"Novice"_s, u"100 words learned"_s, u"sparkles"_s, u"#3FB950"_s, M::Learned, 100},
        {u"Apprentice"_s, u"300 words learned"_s, u"book-open"_s, u"#58A6FF"_s, M::Learned, 300},
        {u"Legendary"_s, u"500 words learned"_s, u"crown"_s, u"#D29922"_s, M::Learned, 500},
        {u"Polyglot"_s, u"1000 words learned"_s, u"brain"_s, u"#A371F7"_s, M::Learned, 1000},
        {u"Grandmaster"_s, u"2500 words learned"_s, u"diamond"_s, u"#F778BA"_s, M::Learned, 2500},
        {u"Godlike"_s, u"5000 words learned"_s, u"gem"_s, u"#58A6FF"_s, M::Learned, 5000},
        {u"On Fire"_s, u"3-day streak"_s, u"flame"_s, u"#D29922"_s, M::LongestStreak, 3},
        {u"Weekly Warrior"_s, u"7-day streak"_s, u"shield"_s, u"#58A6FF"_s, M::LongestStreak, 7},
        {u"Unstoppable"_s, u"14-day streak"_s, u"swords"_s, u"#A371F7"_s, M::LongestStreak, 14},
        {u"The Dedicated"_s, u"30-day streak"_s, u"mountain"_s, u"#F85149"_s, M::LongestStreak, 30},
        {u"One Year"_s, u"365 days of learning"_s, u"sun"_s, u"#D29922"_s, M::ActivityDays, 365},
        {u"Speed Demon"_s, u"20 words in a day"_s, u"zap"_s, u"#D29922"_s, M::BestDay, 20},
        {u"Reviewer"_s, u"500 total reviews"_s, u"target"_s, u"#8B949E"_s, M::Reviews, 500},
        {u"Grinder"_s, u"2000 total reviews"_s, u"anchor"_s, u"#8B949E"_s, M::Reviews, 2000},
        {u"Library Master"_s, u"Finish a library"_s, u"trophy"_s, u"#D29922"_s, M::FinishedLibraries, 1},
        {u"Collector"_s, u"Finish 3 libraries"_s, u"medal"_s, u"#3FB950"_s, M::FinishedLibraries, 3},
        {u"Early Bird"_s, u"15 days total"_s, u"wind"_s, u"#D29922"_s, M::ActivityDays, 15},
        {u"Night Owl"_s, u"Learn after 10PM"_s, u"moon"_s, u"#A371F7"_s, M::Never, 0},
        {u"Master of All"_s, u"5 libraries finished"_s, u"award"_s, u"#58A6FF"_s, M::FinishedLibraries, 5},
    }};
    return all;
}

QString firstRecentDay(const QDateTime& now)
{
    return dayKeyBefore(now, recentDays);
}

Screen screenOf(const store::StatisticsFigures& figures, const QDateTime& now)
{
    Screen screen;
    QHash<qint64, qint64> learnedIn;
    for (const store::LearnedInLibrary& row : figures.learnedBy) {
        screen.totals.learned += row.count;
        // Words learned without a library still count in the total, though towards no library's
        // mastery.
        if (row.libraryId)
            learnedIn.insert(*row.libraryId, row.count);
    }
    screen.libraries.reserve(figures.libraries.size());
    for (const store::LibrarySize& library : figures.libraries)
        screen.libraries.append({library.name, learnedIn.value(library.id), library.words});

    screen.totals.reviews = figures.reviews;
    screen.totals.longestStreak = longestStreak(figures.days);
    screen.totals.activityDays = figures.days.size();
    screen.totals.bestDay = figures.bestDay;
    // Needs the library list filled above. Experience then needs the totals, and the level needs
    // the experience.
    screen.totals.finishedLibraries = finishedCount(screen.libraries);
    screen.xp = experience(screen.totals.learned, screen.totals.reviews);
    screen.level = levelOf(screen.xp);
    screen.currentStreak = currentStreak(QSet<QString>(figures.days.cbegin(), figures.days.cend()), now);

    QHash<QString, qint64> values;
    qint64 peak = 1;
    for (const store::DayActivity& day : figures.recent) {
        const qint64 value = day.learned + day.reviewed;
        values.insert(day.date, value);
        // The peak must be known before the first cell is shaded, hence a pass over the days ahead
        // of the calendar.
        peak = std::max(peak, value);
    }
    const std::array<CalendarWeek, calendarWeeks> cells = calendarCells(now);
    for (std::size_t week = 0; week < cells.size(); ++week) {
        for (std::size_t day = 0; day < 7; ++day) {
            const CalendarCell& cell = cells[week][day];
            // A day with no recorded activity reads as 0 and gets level 0.
            screen.calendar[week][day]
                = {cell, cell.empty() ? 0 : intensityLevel(values.value(cell.key), peak)};
        }
    }

    for (std::size_t i = 0; i < achievements().size(); ++i) {
        screen.unlocked[i] = achievements()[i].unlocked(screen.totals);
        screen.unlockedCount += screen.unlocked[i] ? 1 : 0;
    }
    return screen;
}

} // namespace mirvo::ui::progress
