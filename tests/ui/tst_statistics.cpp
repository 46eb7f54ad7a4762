/*
 * Checks the progress screen from its rules up to its pixels. The first tests call the pure
 * functions for levels, experience, streaks, calendar cells, mastery and achievements with literal
 * values. The next builds a whole Screen from hand-made figures, and the last ones run
 * ProgressStatistics and the QML view on a store in a temporary directory. The seeded tests share
 * seed(), which must run before the object under test is made, since that object starts loading by
 * itself. Day keys are UTC dates while calendar rows follow the local weekday, so tests that
 * depend on this difference pin the time zone.
 */
#include "../learning/zone.h"
#include "main/statistics/progressrules.h"
#include "main/statistics/progressstatistics.h"
#include "screentesting.h"
#include "store/clock.h"

#include <limits>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::ui::progress;
using mirvo::store::dayKey;
using mirvo::store::dayKeyBefore;
using mirvo::store::FixedClock;
using mirvo::testing::wait;

// Lets the struct travel in a QVariant, which addColumn and QFETCH need for the figures column.
// The macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(mirvo::store::StatisticsFigures)

namespace {

QDateTime utc(const QString& iso)
{
    // The strings end in Z, so the result is a UTC time whatever the machine's zone is.
    return QDateTime::fromString(iso, Qt::ISODate);
}

// Offsets in days before `now` as day keys.
QStringList keysBefore(const QDateTime& now, const QList<int>& offsets)
{
    // The keys keep the order of the offsets, so a caller comparing with a query result lists the
    // offsets in the order of that query.
    QStringList keys;
    for (int days : offsets)
        keys.append(dayKeyBefore(now, days));
    return keys;
}

QStringList titles(const Totals& totals)
{
    // Runs the unlock rules directly on the totals. Titles come out in the order of
    // achievements(), so expected lists must follow that order too.
    QStringList unlocked;
    for (const Achievement& achievement : achievements()) {
        if (achievement.unlocked(totals))
            unlocked.append(achievement.title);
    }
    return unlocked;
}

// Two custom libraries after the built-in ones: "Kitchen" (two words, both learned in
// Russian, one in German) and "Empty". Activity today, yesterday, three days ago and long
// ago (outside the calendar), relative to `now`.
void seed(store::DatabaseBridge& db, const QDateTime& now)
{
    // The fixed ids 90 and 91 let the later statements name the libraries without looking them up.
    wait(db.execute(
        u"INSERT INTO libraries (id, name, is_custom) VALUES (90, 'Kitchen', 1), (91, 'Empty', 1)"_s));
    wait(db.execute(
        u"INSERT INTO words (library_id, word_en, word_ru) VALUES (90, 'knife', 'нож'), (90, 'cup', 'чашка')"_s));
    // Three repetitions is the least that counts as learned, so both Russian rows sit exactly on
    // the limit.
    wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions) SELECT id, 'ru', 3 FROM words"
                    " WHERE library_id = 90"_s));
    wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions) SELECT id, 'de', 4 FROM words"
                    " WHERE library_id = 90 AND word_en = 'knife'"_s));
    // Two repetitions stay below the limit, so in German one of Kitchen's two words is learned and
    // the library reaches 50 percent.
    wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions) SELECT id, 'de', 2 FROM words"
                    " WHERE library_id = 90 AND word_en = 'cup'"_s));
    // Each entry is days back, words reviewed, words learned. Reviews add up to 4 + 10 + 100 +
    // 1000 = 1114. The day 200 back has the largest sum, 1025, but lies outside the calendar: were
    // it taken as the peak, the 100 of three days ago would be under a tenth and drop from level 4
    // to level 1.
    const QList<std::array<int, 3>> days{{0, 4, 1}, {1, 10, 2}, {3, 100, 0}, {200, 1000, 25}};
    for (const auto& [before, reviewed, learned] : days) {
        wait(db.execute(
            u"INSERT INTO daily_activity (date, words_reviewed, words_learned) VALUES ($1, $2, $3)"_s,
            dayKeyBefore(now, before), reviewed, learned));
    }
}

QStringList names(const store::Rows& rows)
{
    QStringList list;
    for (const store::Row& row : rows)
        list.append(row[u"name"].toString());
    return list;
}

// The level of every shown cell by its key.
QHash<QString, int> calendarLevels(const QList<ui::ActivityColumn>& weeks)
{
    QHash<QString, int> levels;
    for (const ui::ActivityColumn& week : weeks) {
        for (const ui::ActivityDay& day : week) {
            // Empty cells stand for days after today. Leaving them out makes the size of the hash
            // the number of shown days, which loadFromTheStore checks.
            if (!day.empty())
                levels.insert(day.key, day.level);
        }
    }
    return levels;
}

using DayLevels = QHash<QString, int>;

// The non-empty calendar days above level 0, by key.
DayLevels busyDays(const Screen& screen)
{
    // A day missing from the result has level 0 or is an empty cell, so expected values list just
    // the coloured days.
    QHash<QString, int> levels;
    for (const ActivityWeek& week : screen.calendar) {
        for (const CalendarDay& day : week) {
            if (day.level > 0)
                levels.insert(day.cell.key, day.level);
        }
    }
    return levels;
}

QStringList unlockedTitles(const QList<ui::AchievementState>& list)
{
    // Reads the states published by ProgressStatistics, where titles() evaluates the rules itself.
    QStringList unlocked;
    for (const ui::AchievementState& item : list) {
        if (item.unlocked)
            unlocked.append(item.title);
    }
    return unlocked;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of the _data slot that shares its name. Tests that need a store make their own in a temporary
// directory, so no rows carry over from one to the next.
class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    // The expected bounds follow squares: level n starts at 50 * (n - 1)² and ends before 50 * n².
    // Level 4 thus runs from 450 up to 799, and 800 already belongs to level 5.
    void levelsAndRanks_data()
    {
        QTest::addColumn<qint64>("xp");
        QTest::addColumn<int>("level");
        QTest::addColumn<qint64>("floor");
        QTest::addColumn<qint64>("threshold");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("rank");
        QTest::newRow("nothing yet") << qint64(0) << 1 << qint64(0) << qint64(50) << 0.0 << u"Newbie"_s;
        QTest::newRow("one short of level 2")
            << qint64(49) << 1 << qint64(0) << qint64(50) << 98.0 << u"Newbie"_s;
        QTest::newRow("exactly 50") << qint64(50) << 2 << qint64(50) << qint64(200) << 0.0 << u"Newbie"_s;
        // 799 is 349 points into a level 350 wide, which is 99.71 percent.
        QTest::newRow("level 4, last Newbie")
            << qint64(799) << 4 << qint64(450) << qint64(800) << 99.71 << u"Newbie"_s;
        QTest::newRow("800, first Explorer")
            << qint64(800) << 5 << qint64(800) << qint64(1250) << 0.0 << u"Explorer"_s;
        QTest::newRow("level 10") << qint64(4050) << 10 << qint64(4050) << qint64(5000) << 0.0
                                  << u"Scholar"_s;
        QTest::newRow("level 29") << qint64(42049) << 29 << qint64(39200) << qint64(42050) << 99.96
                                  << u"Legend"_s;
        QTest::newRow("42050, Immortal")
            << qint64(42050) << 30 << qint64(42050) << qint64(45000) << 0.0 << u"Immortal"_s;
        // 50,000,000 / 50 is 1,000,000, whose root is exactly 1000, so the level is 1001. A root
        // that came out a little too small would give 1000 here.
        QTest::newRow("far beyond, on a square")
            << qint64(50'000'000) << 1001 << qint64(50'000'000) << qint64(50'100'050) << 0.0 << u"Immortal"_s;
        // 5,000,000 / 50 is 100,000 with a root of about 316.2, so the level is 317. 7,200 points
        // of 31,650 are done, or 22.75 percent.
        QTest::newRow("far beyond, between")
            << qint64(5'000'000) << 317 << qint64(4'992'800) << qint64(5'024'450) << 22.75 << u"Immortal"_s;
    }

    void levelsAndRanks()
    {
        QFETCH(qint64, xp);
        QFETCH(int, level);
        QFETCH(qint64, floor);
        QFETCH(qint64, threshold);
        QFETCH(double, percent);
        QFETCH(QString, rank);
        const Level result = levelOf(xp);
        QCOMPARE(result.number, level);
        QCOMPARE(result.floor, floor);
        QCOMPARE(result.threshold, threshold);
        // The table gives percentages to two decimals, so an exact comparison would fail on values
        // such as 99.7142.
        QVERIFY2(qAbs(result.percent - percent) < 0.01, qPrintable(QString::number(result.percent)));
        // A threshold is the first point of the next level, so toNext is at least 1: at 49 one
        // point is missing, while at 50 level 2 has begun and 150 are missing.
        QCOMPARE(result.toNext, threshold - xp);
        QCOMPARE(result.rank, rank);
    }

    void experienceWeighsLearnedAndReviews()
    {
        QCOMPARE(experience(0, 0), 0);
        // A learned word weighs 15 and a review 2: 2 * 15 + 10 * 2 = 50. The next line gives
        // 15,000 + 20,000.
        QCOMPARE(experience(2, 10), 50);
        QCOMPARE(experience(1000, 10'000), 35'000);
        // Counts an imported file made odd: no overflow, and a level that can be computed.
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        // Negative counts add nothing instead of lowering the sum.
        QCOMPARE(experience(-5, std::numeric_limits<qint64>::min()), 0);
        // Both counts are capped at 10¹² before weighing, so the largest sum is (15 + 2) * 10¹²,
        // far inside the range of qint64.
        QCOMPARE(experience(most, most), 17'000'000'000'000);
        // 17 * 10¹² / 50 is 3.4 * 10¹¹ with a root of about 583,095.2, hence level 583,096, which
        // still fits an int.
        QCOMPARE(levelOf(experience(most, most)).number, 583'096);
        const QStringList ranks{
            u"Newbie"_s, u"Explorer"_s, u"Scholar"_s, u"Polyglot"_s, u"Master"_s, u"Legend"_s};
        // Ranks change every five levels, so the first and last level of each band are checked: 5
        // and 9 for Explorer, 25 and 29 for Legend. Immortal has no upper end and is covered by
        // the rows of levelsAndRanks.
        for (int i = 0; i < ranks.size(); ++i) {
            QCOMPARE(rankOf(5 * i), ranks.at(i));
            QCOMPARE(rankOf(5 * i + 4), ranks.at(i));
        }
    }

    void streaks_data()
    {
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("longest");
        const QDateTime now = utc(u"2026-03-10T12:00:00Z"_s);
        QTest::newRow("none") << QStringList() << 0 << 0;
        // A streak that ended yesterday is still current, because today may yet become active.
        QTest::newRow("yesterday and the day before") << keysBefore(now, {1, 2}) << 2 << 2;
        QTest::newRow("today only") << keysBefore(now, {0}) << 1 << 1;
        // With neither today nor yesterday active the current streak is over, though the day still
        // counts as a longest streak of 1.
        QTest::newRow("two days ago only") << keysBefore(now, {2}) << 0 << 1;
        // The gap three days back ends the run, so the day before it adds nothing to either
        // number.
        QTest::newRow("today extends yesterday's") << keysBefore(now, {0, 1, 2, 4}) << 3 << 3;
        // The dates are out of order on purpose: longestStreak must find the run from the 1st to
        // the 3rd whatever the order of its input.
        QTest::newRow("1st to 3rd and 5th")
            << QStringList{u"2026-03-05"_s, u"2026-03-01"_s, u"2026-03-03"_s, u"2026-03-02"_s} << 0 << 3;
        QTest::newRow("over a month's end")
            << QStringList{u"2026-02-27"_s, u"2026-02-28"_s, u"2026-03-01"_s} << 0 << 3;
        QTest::newRow("over a year's end, up to today")
            << QStringList{u"2025-12-31"_s, u"2026-01-01"_s, u"2026-03-09"_s, u"2026-03-10"_s} << 2 << 2;
        // The day and month nearly match but the year differs, so these are two runs of one day.
        // The later date is tomorrow as seen from now and does not start a current streak.
        QTest::newRow("the same date a year apart")
            << QStringList{u"2025-03-10"_s, u"2026-03-11"_s} << 0 << 1;
    }

    void streaks()
    {
        QFETCH(QStringList, days);
        QFETCH(int, current);
        QFETCH(int, longest);
        const ScopedZone zone("UTC");
        // Must be the same instant as in streaks_data, since the offsets there were turned into
        // keys relative to it.
        const QDateTime now = utc(u"2026-03-10T12:00:00Z"_s);
        // The current streak looks up days going back from now and takes a set. The longest one
        // does not depend on now and takes the plain list.
        QCOMPARE(currentStreak(QSet<QString>(days.cbegin(), days.cend()), now), current);
        QCOMPARE(longestStreak(days), longest);
    }

    // Just after local midnight east of UTC it is still the previous UTC day: that day's
    // activity is today's, and the calendar's today cell carries its key in the row of the
    // local weekday.
    void utcDayNearLocalMidnight()
    {
        const ScopedZone zone("Europe/Moscow");
        const QDateTime now(QDate(2026, 3, 11), QTime(0, 30)); // Wednesday, 21:30 UTC on the 10th
        QCOMPARE(dayKeyBefore(now, 0), u"2026-03-10"_s);
        QCOMPARE(dayKey(now), u"2026-03-10"_s); // the UTC date, not the local one
        QCOMPARE(dayKeyBefore(now, 1), u"2026-03-09"_s);
        QCOMPARE(currentStreak({u"2026-03-10"_s}, now), 1);
        // The local date is the 11th, but a key for it lies in the future in UTC and so does not
        // count.
        QCOMPARE(currentStreak({u"2026-03-11"_s}, now), 0);
        QCOMPARE(currentStreak({u"2026-03-09"_s, u"2026-03-08"_s}, now), 2);
        const auto weeks = calendarCells(now);
        // Row 3 is Wednesday, the local weekday, although the key in that cell names the 10th, a
        // Tuesday. Taking the row from the UTC date would put today in row 2.
        QVERIFY(weeks[12][3].today);
        QCOMPARE(weeks[12][3].key, u"2026-03-10"_s);
        QVERIFY(weeks[12][4].empty());
    }

    void intensity_data()
    {
        // A level needs both a share of the peak and a least value: a quarter for level 2, level 3
        // from a value of 8, and three quarters with at least 15 for level 4. The least values
        // keep a quiet period from showing its few words in the strongest colour.
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("peak");
        QTest::addColumn<int>("level");
        QTest::newRow("no activity") << qint64(0) << qint64(100) << 0;
        QTest::newRow("2 of a peak of 100") << qint64(2) << qint64(100) << 1;
        QTest::newRow("24 of 100: under a quarter") << qint64(24) << qint64(100) << 1;
        QTest::newRow("25 of 100") << qint64(25) << qint64(100) << 2;
        // Three quarters of the peak would be enough for level 4 by share alone, but 3 is under
        // the least value of 8 for level 3.
        QTest::newRow("3 of a peak of 4") << qint64(3) << qint64(4) << 2;
        QTest::newRow("7 of 4: under the floor of 8") << qint64(7) << qint64(4) << 2;
        QTest::newRow("8 of 8") << qint64(8) << qint64(8) << 3;
        QTest::newRow("14 of 14: under the floor of 15") << qint64(14) << qint64(14) << 3;
        QTest::newRow("74 of 100") << qint64(74) << qint64(100) << 3;
        QTest::newRow("75 of 100") << qint64(75) << qint64(100) << 4;
        // A peak of 0 would otherwise be a division by zero. With the peak taken as 1 the share is
        // full, and the small value still holds the level at 1.
        QTest::newRow("a peak of 0 counts as 1") << qint64(1) << qint64(0) << 1;
    }

    void intensity()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, peak);
        QFETCH(int, level);
        QCOMPARE(intensityLevel(value, peak), level);
    }

    void calendar_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QString>("first");
        // The three rows lie in one week from Sunday to Saturday, so they share a first cell: 12
        // weeks, or 84 days, before Sunday the 8th of March is the 14th of December.
        QTest::newRow("Sunday") << utc(u"2026-03-08T09:00:00Z"_s) << 0 << u"2025-12-14"_s;
        QTest::newRow("Wednesday") << utc(u"2026-03-11T09:00:00Z"_s) << 3 << u"2025-12-14"_s;
        QTest::newRow("Saturday") << utc(u"2026-03-14T23:59:00Z"_s) << 6 << u"2025-12-14"_s;
    }

    // Today sits in its weekday's row of the last column, the days after it stay empty,
    // and the shown cells run day by day from the first column's Sunday.
    void calendar()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, weekday);
        QFETCH(QString, first);
        const ScopedZone zone("UTC");
        const auto weeks = calendarCells(now);
        QCOMPARE(weeks[0][0].key, first);
        // Moves on by one day for each shown cell, so a skipped or repeated date fails at the
        // first wrong cell.
        QDate expected = QDate::fromString(first, Qt::ISODate);
        int shown = 0;
        for (int x = 0; x < calendarWeeks; ++x) {
            for (int p = 0; p < 7; ++p) {
                const CalendarCell& cell = weeks[x][p];
                // Empty cells can occur in the last column alone, below today's row. On a Saturday
                // there are none.
                const bool afterToday = x == calendarWeeks - 1 && p > weekday;
                QCOMPARE(cell.empty(), afterToday);
                QCOMPARE(cell.today, x == calendarWeeks - 1 && p == weekday);
                if (!afterToday) {
                    QCOMPARE(cell.key, expected.toString(Qt::ISODate));
                    expected = expected.addDays(1);
                    ++shown;
                }
            }
        }
        // Twelve full columns and the last one up to today: 85 cells on a Sunday, 88 on a
        // Wednesday, 91 on a Saturday.
        QCOMPARE(shown, 7 * 12 + weekday + 1);
        QCOMPARE(weeks[12][weekday].key, dayKeyBefore(now, 0));
    }

    void libraryMastery_data()
    {
        QTest::addColumn<qint64>("words");
        QTest::addColumn<qint64>("learned");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("finished");
        // A library without words is 0 percent and not finished, although all of its zero words
        // are learned.
        QTest::newRow("no words") << qint64(0) << qint64(0) << 0 << false;
        QTest::newRow("none learned") << qint64(3) << qint64(0) << 0 << false;
        QTest::newRow("two thirds") << qint64(3) << qint64(2) << 67 << false;
        // 99.6 percent rounds up to 100, so finished() has to compare the counts and not the
        // rounded percentage.
        QTest::newRow("249 of 250 rounds to 100") << qint64(250) << qint64(249) << 100 << false;
        QTest::newRow("all") << qint64(2) << qint64(2) << 100 << true;
    }

    void libraryMastery()
    {
        QFETCH(qint64, words);
        QFETCH(qint64, learned);
        QFETCH(int, percent);
        QFETCH(bool, finished);
        const LibraryMastery library{u"L"_s, learned, words};
        QCOMPARE(masteryPercent(library), percent);
        // The full name is needed because QFETCH declares a local bool called finished that hides
        // the function.
        QCOMPARE(ui::progress::finished(library), finished);
    }

    void achievementsUnlock()
    {
        QCOMPARE(achievements().size(), 20);
        // Default totals are all zero, and no achievement may unlock on them.
        QCOMPARE(titles({}), QStringList());
        // Each threshold met exactly, or missed by one.
        const Totals some{.learned = 300,
            .reviews = 500,
            .longestStreak = 3,
            .activityDays = 15,
            .bestDay = 19,
            .finishedLibraries = 1};
        // 500 reviews, a streak of 3, 15 active days and one finished library are just enough. A
        // best day of 19 misses Speed Demon by one.
        QCOMPARE(titles(some),
            (QStringList{u"First Step"_s, u"Novice"_s, u"Apprentice"_s, u"On Fire"_s, u"Reviewer"_s,
                u"Library Master"_s, u"Early Bird"_s}));
        const Totals one{.learned = 1,
            .reviews = 499,
            .longestStreak = 2,
            .activityDays = 14,
            .bestDay = 20,
            .finishedLibraries = 0};
        // The reverse of the case above: 499 reviews, a streak of 2 and 14 active days each fall
        // one short, while a best day of 20 is now enough.
        QCOMPARE(titles(one), (QStringList{u"First Step"_s, u"Speed Demon"_s}));
        const Totals everything{.learned = 100'000,
            .reviews = 100'000,
            .longestStreak = 400,
            .activityDays = 400,
            .bestDay = 100,
            .finishedLibraries = 50};
        const QStringList all = titles(everything);
        // Night Owl does not unlock from any of these totals, however large, which leaves 19 of
        // the 20.
        QCOMPARE(all.size(), 19);
        QVERIFY(!all.contains(u"Night Owl"_s));
    }

    // The screen made of the store's figures, without a store.
    void screenOfFigures_data()
    {
        const QDateTime now = utc(u"2021-06-16T12:00:00Z"_s);
        const auto day = [&](int before) { return dayKeyBefore(now, before); };
        QTest::addColumn<store::StatisticsFigures>("figures");
        QTest::addColumn<qint64>("learned");
        QTest::addColumn<QList<qint64>>("learnedIn");
        QTest::addColumn<QList<int>>("streaks"); // current, longest
        QTest::addColumn<DayLevels>("busy");
        QTest::addColumn<QStringList>("unlocked");

        QTest::newRow("nothing yet") << store::StatisticsFigures{} << qint64(0) << QList<qint64>{}
                                     << QList<int>{0, 0} << DayLevels{} << QStringList{};
        store::StatisticsFigures shares;
        // The total is 4 + 2 + 1 = 7. Rows with no library and those of library 7, which is not in
        // the list below, belong to no shown library, so the shares are 2, 0 and 0.
        shares.learnedBy = {{std::nullopt, 4}, {90, 2}, {7, 1}};
        // Kitchen has 2 of 2 words learned and is finished. Empty has none to learn and is not, so
        // one library counts towards Library Master.
        shares.libraries = {{90, u"Kitchen"_s, 2}, {91, u"Empty"_s, 0}, {92, u"Garden"_s, 5}};
        QTest::newRow("a gone word's rows count in the total only")
            << shares << qint64(7) << QList<qint64>{2, 0, 0} << QList<int>{0, 0} << DayLevels{}
            << QStringList{u"First Step"_s, u"Library Master"_s};
        store::StatisticsFigures active;
        active.reviews = 114;
        active.bestDay = 25;
        // Today and yesterday make the current streak of 2, and days 3 to 5 the longest of 3. Day
        // 200 counts as an active day but touches neither.
        active.days = {day(0), day(1), day(3), day(4), day(5), day(200)};
        // A day's value is the sum of its two counts, here 1, 0, 100, 12 and 5. With a peak of 100
        // both 12 and 5 stay under a quarter and get level 1, and the day with 0 is not busy even
        // though it is listed among the active days.
        active.recent = {{day(5), 0, 1}, {day(4), 0, 0}, {day(3), 0, 100}, {day(1), 2, 10}, {day(0), 1, 4}};
        QTest::newRow("activity") << active << qint64(0) << QList<qint64>{} << QList<int>{2, 3}
                                  << DayLevels{{day(5), 1}, {day(3), 4}, {day(1), 1}, {day(0), 1}}
                                  << QStringList{u"On Fire"_s, u"Speed Demon"_s};
        store::StatisticsFigures yesterday;
        yesterday.days = {day(1), day(2)};
        yesterday.recent = {{day(2), 1, 0}, {day(1), 1, 0}};
        QTest::newRow("today not yet active") << yesterday << qint64(0) << QList<qint64>{} << QList<int>{2, 2}
                                              << DayLevels{{day(2), 1}, {day(1), 1}} << QStringList{};
    }

    void screenOfFigures()
    {
        QFETCH(store::StatisticsFigures, figures);
        QFETCH(qint64, learned);
        QFETCH(QList<qint64>, learnedIn);
        QFETCH(QList<int>, streaks);
        // The alias is needed here: the comma in QHash<QString, int> would split the type into two
        // macro arguments.
        QFETCH(DayLevels, busy);
        QFETCH(QStringList, unlocked);
        // Has to be the instant used in screenOfFigures_data, or the day keys of the figures would
        // miss the calendar and the streak.
        const Screen screen = screenOf(figures, utc(u"2021-06-16T12:00:00Z"_s));
        QCOMPARE(screen.totals.learned, learned);
        QList<qint64> shares;
        for (const LibraryMastery& library : screen.libraries)
            shares.append(library.learned);
        QCOMPARE(shares, learnedIn);
        QCOMPARE(screen.totals.finishedLibraries, std::ranges::count_if(screen.libraries, finished));
        QCOMPARE((QList<int>{screen.currentStreak, int(screen.totals.longestStreak)}), streaks);
        QCOMPARE(screen.totals.activityDays, figures.days.size());
        QCOMPARE(screen.totals.reviews, figures.reviews);
        QCOMPARE(screen.xp, experience(learned, figures.reviews));
        QCOMPARE(screen.level.number, levelOf(screen.xp).number);
        QCOMPARE(busyDays(screen), busy);
        // No zone is pinned in this test, so the row is worked out from the local weekday. Qt
        // counts Sunday as 7, and the remainder by 7 turns it into row 0.
        QCOMPARE(screen.calendar[12][utc(u"2021-06-16T12:00:00Z"_s).toLocalTime().date().dayOfWeek() % 7]
                     .cell.today,
            true);
        QCOMPARE(titles(screen.totals), unlocked);
        QCOMPARE(screen.unlockedCount, unlocked.size());
    }

    // The recent days count from the injected clock, not from the store's: a clock years
    // back still sees its own week, from the first recent day on.
    void recentActivityFollowsTheClock()
    {
        QTemporaryDir dir;
        testing::StoreFixture store(dir.path());
        const FixedClock clock(utc(u"2021-06-16T12:00:00Z"_s));
        store::DatabaseBridge& db = store.open();
        seed(db, clock.now());

        // The last argument is the first day wanted in recent and is itself included: the day
        // three back is returned, the one 200 back is not.
        const store::StatisticsFigures figures
            = wait(store::fetchStatistics(db, u"ru"_s, dayKeyBefore(clock.now(), 3)));
        QStringList recent;
        for (const store::DayActivity& day : figures.recent)
            recent.append(day.date);
        // Recent days arrive oldest first, but the list of all active days below arrives newest
        // first.
        QCOMPARE(recent, keysBefore(clock.now(), {3, 1, 0}));
        QCOMPARE(figures.days, keysBefore(clock.now(), {0, 1, 3, 200}));
        QCOMPARE(firstRecentDay(clock.now()), dayKeyBefore(clock.now(), recentDays));

        ui::ProgressStatistics stats(*store.page, clock);
        // The constructor has started the load, which needs the event loop to finish. QTRY_VERIFY
        // keeps the loop running while it waits.
        QTRY_VERIFY(!stats.loading());
        const QHash<QString, int> levels = calendarLevels(stats.calendar());
        // 100 is the peak itself and gives level 4. Today's 4 + 1 = 5 is a twentieth of it and
        // gives level 1.
        QCOMPARE(levels.value(dayKeyBefore(clock.now(), 3)), 4);
        QCOMPARE(levels.value(dayKeyBefore(clock.now(), 0)), 1);
    }

    // A real store: figures, the calendar and the achievements arrive together; the
    // language decides only what counts as learned; a failing statement keeps `loading`.
    void loadFromTheStore()
    {
        QTemporaryDir dir;
        testing::StoreFixture store(dir.path());
        // The activity map's 90 days count from the store's own clock: stay near it.
        const FixedClock clock(QDateTime::currentDateTime());
        store::DatabaseBridge& db = store.open();
        seed(db, clock.now());
        // A learned word in the first built-in library, and the learned row of a word that
        // is gone (left by a store without foreign keys): it counts in the total only.
        wait(db.execute(
            u"INSERT INTO progress (word_id, language, repetitions) SELECT MIN(id), 'ru', 5 FROM words"
            " WHERE library_id = (SELECT MIN(id) FROM libraries)"_s));
        // The insert of a row for word 999999, which does not exist, would be refused with
        // enforcement on.
        wait(db.execute(u"PRAGMA foreign_keys = OFF"_s));
        wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions) VALUES (999999, 'ru', 4)"_s));
        wait(db.execute(u"PRAGMA foreign_keys = ON"_s));
        const QStringList builtIn
            = names(wait(db.select(u"SELECT name FROM libraries WHERE is_custom = 0 ORDER BY id"_s)));

        ui::ProgressStatistics stats(*store.page, clock);
        // Connecting after the constructor misses nothing, because the load is still running, as
        // the next line checks.
        QSignalSpy published(&stats, &ui::ProgressStatistics::figuresChanged);
        QVERIFY(stats.loading());
        QTRY_VERIFY(!stats.loading());
        QCOMPARE(published.count(), 1);
        // Two words of Kitchen, one of the first built-in library and the row of the gone word.
        QCOMPARE(stats.learned(), 4); // German progress does not count
        QCOMPARE(stats.reviews(), 1114); // also the day outside the calendar
        // 4 * 15 + 1114 * 2 = 2288. Level 7 covers 1800 to 2449, so 162 points are missing to
        // 2450.
        QCOMPARE(stats.xp(), 2288);
        QCOMPARE(stats.level(), 7);
        QCOMPARE(stats.rank(), u"Explorer"_s);
        QCOMPARE(stats.xpToNext(), 162);
        QCOMPARE(stats.currentStreak(), 2);
        QCOMPARE(stats.longestStreak(), 2);
        QCOMPARE(stats.totals().activityDays, 4);
        // The most words learned in one day, from the day 200 back. Its 1000 reviews do not enter
        // this number.
        QCOMPARE(stats.totals().bestDay, 25);
        QCOMPARE(stats.totals().finishedLibraries, 1);

        // Each library's counts are those of its own two statements.
        const QList<ui::LibraryProgress> libraries = stats.libraries();
        QCOMPARE(libraries.size(), builtIn.size() + 2);
        // The same order as the published list, built-in libraries first and then by id, so that
        // both can be compared by index.
        const store::Rows order
            = wait(db.select(u"SELECT id, name FROM libraries ORDER BY is_custom ASC, id ASC"_s));
        for (int i = 0; i < order.size(); ++i) {
            const qint64 id = order.at(i)[u"id"].toLongLong();
            const qint64 words = store.count(u"SELECT COUNT(*) FROM words WHERE library_id = %1"_s.arg(id));
            const qint64 learned
                = store.count(u"SELECT COUNT(*) FROM progress p JOIN words w ON w.id = p.word_id"
                              " WHERE w.library_id = %1 AND p.language = 'ru'"
                              " AND p.repetitions >= 3"_s.arg(id));
            const ui::LibraryProgress& library = libraries.at(i);
            QCOMPARE(library.name, order.at(i)[u"name"].toString());
            QCOMPARE(library.words, words);
            QCOMPARE(library.learned, learned);
        }
        QCOMPARE(libraries.first().learned, 1);
        // The first custom library follows directly after the built-in ones, so their number is
        // its index.
        QCOMPARE(libraries.at(builtIn.size()), (ui::LibraryProgress{u"Kitchen"_s, 2, 2, 100}));
        QCOMPARE(libraries.last(), (ui::LibraryProgress{u"Empty"_s, 0, 0, 0}));

        // The peak is the day three days back (100): today's 5 and yesterday's 12 are level 1.
        const QHash<QString, int> levels = calendarLevels(stats.calendar());
        // Also proves that the days read below have cells: value() returns 0 for a missing key,
        // which would look like a day without activity.
        QCOMPARE(levels.size(), 7 * 12 + clock.now().date().dayOfWeek() % 7 + 1);
        QCOMPARE(levels.value(dayKeyBefore(clock.now(), 0)), 1);
        QCOMPARE(levels.value(dayKeyBefore(clock.now(), 1)), 1);
        QCOMPARE(levels.value(dayKeyBefore(clock.now(), 2)), 0);
        QCOMPARE(levels.value(dayKeyBefore(clock.now(), 3)), 4);
        QCOMPARE(unlockedTitles(stats.achievements()),
            (QStringList{u"First Step"_s, u"Speed Demon"_s, u"Reviewer"_s, u"Library Master"_s}));
        QCOMPARE(stats.unlockedCount(), 4);

        stats.setLanguage(u"de"_s); // one of Kitchen's words learned in German
        // Changing the language starts a new load by itself, and its figures are published once
        // more.
        QTRY_COMPARE(published.count(), 2);
        QVERIFY(!stats.loading());
        QCOMPARE(stats.learned(), 1);
        QCOMPARE(stats.libraries().first().learned, 0);
        QCOMPARE(stats.reviews(), 1114);
        QCOMPARE(stats.libraries().at(builtIn.size()).percent, 50);
        QCOMPARE(stats.totals().finishedLibraries, 0);
        QVERIFY(!unlockedTitles(stats.achievements()).contains(u"Library Master"_s));

        // A failed load ends with the store's message; the figures stay as they were.
        wait(db.execute(u"DROP TABLE daily_activity"_s));
        // The load is awaited as a task here, so its failure is seen directly as well as through
        // error().
        QVERIFY(!testing::failureOf(stats.refreshAsync()).isEmpty());
        QVERIFY(!stats.loading());
        QVERIFY2(stats.error().contains(u"no such table: daily_activity"_s), qPrintable(stats.error()));
        // The failed load published nothing, so the count stays at the two good loads.
        QCOMPARE(published.count(), 2);
    }

    void emptyStore()
    {
        QTemporaryDir dir;
        testing::StoreFixture store(dir.path());
        const FixedClock clock(QDateTime::currentDateTime());
        ui::ProgressStatistics stats(*store.page, clock);
        // Nothing is seeded, so learned words, reviews and active days are all zero, while the
        // full list of achievements is still published.
        QTRY_VERIFY(!stats.loading());
        QCOMPARE(stats.xp(), 0);
        QCOMPARE(stats.level(), 1);
        QCOMPARE(stats.rank(), u"Newbie"_s);
        QCOMPARE(stats.levelProgress(), 0.0);
        QCOMPARE(stats.xpToNext(), 50);
        QCOMPARE(stats.currentStreak(), 0);
        QCOMPARE(stats.unlockedCount(), 0);
        QCOMPARE(stats.achievements().size(), 20);
        const QHash<QString, int> levels = calendarLevels(stats.calendar());
        // Going through a QHash yields its values, so the lambda receives levels and not keys.
        QVERIFY(std::ranges::all_of(levels, [](int level) { return level == 0; }));
    }

    // The screen itself on the seeded store; a screenshot goes to MIRVO_SHOTS when set.
    void screen()
    {
        // The default locale stays changed after this test. That disturbs no other slot, since
        // this is the last one.
        QLocale::setDefault(QLocale::c()); // counts grouped as "1,114"
        QTemporaryDir dir;
        testing::StoreFixture store(dir.path());
        // The view gets no clock from this test, so the activity has to lie near the real current
        // time.
        seed(store.open(), QDateTime::currentDateTime());
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        // The engine takes ownership of the provider, so it is not deleted here.
        engine.addImageProvider(u"icon"_s, new ui::IconProvider);
        // The fixture gives up the page here, so store.page must not be used after this line.
        store.page.release()->attachTo(engine);
        QFile file(dir.filePath(u"screen.qml"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nimport Mirvo.Shared\nimport Mirvo.Ui\n"
                   "Rectangle { color: Theme.bgCard\n"
                   "  StatisticsView { x: 32; y: 32; width: parent.width - 64; language: \"ru\" } }\n");
        // Closing writes out the buffered text. Without it the view could load an incomplete file.
        file.close();
        // The view uses the engine without owning it. Declared later, it is destroyed before the
        // engine and the store.
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(900, 1400);
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        view.show();
        QQuickItem* root = view.rootObject();
        // The root is null when the QML does not load. The first error is then the test's message,
        // and value(0) is harmless on an empty list.
        QVERIFY2(root, qPrintable(view.errors().value(0).toString()));
        // These two checks rely on running before the load has ended: the loading sign is there
        // and the content is not.
        QVERIFY(testing::accessible(root, QAccessible::Animation, u"Loading"_s));
        QVERIFY(!testing::shows(root, u"My Progress"_s));

        QTRY_VERIFY(testing::shows(root, u"My Progress"_s));
        QVERIFY(!testing::accessible(root, QAccessible::Animation, u"Loading"_s));
        // Without the extra rows of loadFromTheStore two words are learned: 2 * 15 + 1114 * 2 =
        // 2258, and 2450 - 2258 = 192. Night Owl appears although it is locked, since locked
        // achievements are listed too.
        for (const QString& text : {u"EXPLORER"_s, u"2,258 XP"_s, u"192 XP to next level"_s, u"LEARNED"_s,
                 u"STREAK"_s, u"REVIEWS"_s, u"1,114"_s, u"LIBRARY MASTERY"_s, u"Kitchen"_s, u"2/2"_s,
                 u"0/0"_s, u"ACTIVITY"_s, u"2 day streak"_s, u"Mon"_s, u"Wed"_s, u"Fri"_s, u"Less"_s,
                 u"More"_s, u"ACHIEVEMENTS"_s, u"4 / 20"_s, u"Night Owl"_s, u"Learn after 10PM"_s})
            QVERIFY2(testing::shows(root, text), qPrintable(text));
        QVERIFY(testing::accessible(root, QAccessible::Cell, dayKeyBefore(QDateTime::currentDateTime(), 0)));

        if (const QString shots = qEnvironmentVariable("MIRVO_SHOTS"); !shots.isEmpty()) {
            QTest::qWait(700); // animations settle
            // save() does not create directories, so the folder named by the variable must exist
            // or the test fails.
            QVERIFY(view.grabWindow().save(shots + u"/statistics.png"_s));
        }
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// class.
QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
