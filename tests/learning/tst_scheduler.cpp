/*
 * Checks how a review grade turns a card's state into the next state and a return date, and checks
 * the day key and rounding helpers beside it. Table tests come in pairs: a slot ending in _data
 * fills the rows, and Qt Test runs the slot of the same base name once per row. The state tests
 * share one fixed moment, since they look at the state and not at the calendar. The date and day
 * key tests first put the process into the row's time zone through ScopedZone, because local time
 * is worked out from TZ when it is asked for.
 */
#include "learning/scheduler.h"
#include "store/clock.h"
#include "zone.h"

#include <cmath>
#include <limits>
#include <QTest>

using namespace Qt::StringLiterals;
using mirvo::learning::ReviewState;

// Table columns carry their values as QVariant, so the state type has to be known to the meta-type
// system for addColumn and QFETCH.
Q_DECLARE_METATYPE(ReviewState)

namespace {

// A moment written with its local offset, e.g. 2026-03-28T12:00:00+01:00.
QDateTime at(const QString& iso)
{
    // A mistyped literal gives an invalid QDateTime, which the assert catches in builds that keep
    // asserts.
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    Q_ASSERT(time.isValid());
    return time;
}

// Built before main runs, so before initTestCase sets the zone; the Z in the text fixes the
// instant whatever zone the machine has.
const QDateTime someMorning = at(u"2026-03-10T10:00:00Z"_s);

} // namespace

class TestScheduler : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test and pins the zone, so results don't depend on the machine.
    // ScopedZone later puts this same value back after a row that changed it.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void step_data()
    {
        QTest::addColumn<int>("grade");
        QTest::addColumn<ReviewState>("card");
        QTest::addColumn<ReviewState>("expected");

        // {repetitions, easeFactor, interval}
        QTest::newRow("know, new card") << 5 << ReviewState{0, 2.5, 0} << ReviewState{3, 2.6, 36500};
        // Grade 5 gives 3 repetitions and 36500 days whatever the card held before; the ease alone
        // builds on the old state, here 2.36 + 0.1 = 2.46.
        QTest::newRow("know, mid-way") << 5 << ReviewState{1, 2.36, 1} << ReviewState{3, 2.46, 36500};
        QTest::newRow("know, learned") << 5 << ReviewState{7, 1.3, 241} << ReviewState{3, 1.4, 36500};
        // Grade 3 takes 0.14 off the ease and adds a repetition. The interval is 1 day, then 6,
        // and from the third time on the old interval times the new ease: 6 × 2.08 = 12.48, so 12.
        QTest::newRow("repeat, new card") << 3 << ReviewState{0, 2.5, 0} << ReviewState{1, 2.36, 1};
        QTest::newRow("repeat, second") << 3 << ReviewState{1, 2.36, 1} << ReviewState{2, 2.22, 6};
        QTest::newRow("repeat, third") << 3 << ReviewState{2, 2.22, 6} << ReviewState{3, 2.08, 12};
        // Grade 1 starts the card over with no repetitions and 1 day, and takes 0.54 off the ease
        // but stops at 1.3: 1.5 - 0.54 = 0.96 becomes 1.3.
        QTest::newRow("don't know, ease at floor") << 1 << ReviewState{2, 1.5, 6} << ReviewState{0, 1.3, 1};
        QTest::newRow("don't know, learned") << 1 << ReviewState{3, 2.6, 36500} << ReviewState{0, 2.06, 1};
        QTest::newRow("don't know, new card") << 1 << ReviewState{0, 2.5, 0} << ReviewState{0, 1.96, 1};
        // 13 × 2.5 = 32.5: halves go up.
        QTest::newRow("grade 4, half day") << 4 << ReviewState{2, 2.5, 13} << ReviewState{3, 2.5, 33};
        // Grade 4 leaves the ease alone, yet the first two intervals are still the fixed 1 and 6;
        // multiplying 1 × 2.5 would give 3 for the second.
        QTest::newRow("grade 4, new card") << 4 << ReviewState{0, 2.5, 0} << ReviewState{1, 2.5, 1};
        QTest::newRow("grade 4, second") << 4 << ReviewState{1, 2.5, 1} << ReviewState{2, 2.5, 6};
        // The interval grows by the new ease before it is rounded: 10 × 2.246, not 10 × 2.25.
        QTest::newRow("grade 4, unrounded ease")
            << 4 << ReviewState{2, 2.246, 10} << ReviewState{3, 2.25, 22};
        // The floor comes first: 10 × 1.3, not 10 × 1.21.
        QTest::newRow("repeat, ease under floor") << 3 << ReviewState{4, 1.35, 10} << ReviewState{5, 1.3, 13};
        // The ease would fall to 1.16 and is held at 1.3, so 185 × 1.3 = 240.5, a half that goes
        // up to 241.
        QTest::newRow("repeat, from the floor") << 3 << ReviewState{9, 1.3, 185} << ReviewState{10, 1.3, 241};
        // Rows from a backup file may hold any number: the result stays a day count and a date.
        const int most = std::numeric_limits<int>::max();
        // The product is 5,000,000,000, which no 32-bit int holds, so it has to be limited while
        // still a double. The limit of 365,000 days is about 999 years, which keeps the year at
        // four digits in the ISO text.
        QTest::newRow("interval past the int range")
            << 4 << ReviewState{2, 2.5, 2'000'000'000} << ReviewState{3, 2.5, 365'000};
        // -40 × 2.5 = -100 is raised to one day, so a card can't come due in the past.
        QTest::newRow("negative interval") << 4 << ReviewState{2, 2.5, -40} << ReviewState{3, 2.5, 1};
        // Adding one to the largest int is undefined behaviour, so the count stays where it is
        // while the interval still grows, 10 × 2.5 = 25.
        QTest::newRow("repetitions at the int limit")
            << 4 << ReviewState{most, 2.5, 10} << ReviewState{most, 2.5, 25};
        // 1e308 × 10 overflows to infinity and must still end at the day limit. The ease has to
        // survive as well: rounding to two decimals by way of a multiplication by 100 would turn
        // it into infinity.
        QTest::newRow("ease near the double limit")
            << 4 << ReviewState{2, 1e308, 10} << ReviewState{3, 1e308, 365'000};
        // A finite ease times 0 is 0, which is raised to one day; an ease that had become infinite
        // would give NaN here.
        QTest::newRow("ease near the double limit, no interval")
            << 4 << ReviewState{2, 1e308, 0} << ReviewState{3, 1e308, 1};
    }

    // The ease is compared with == because QCOMPARE on doubles is fuzzy and would let
    // 2.4600000000000004 pass for 2.46.
    void step()
    {
        QFETCH(int, grade);
        QFETCH(ReviewState, card);
        QFETCH(ReviewState, expected);
        const ReviewState next = mirvo::learning::scheduleReview(grade, card, someMorning).state;
        QCOMPARE(next.repetitions, expected.repetitions);
        QCOMPARE(next.interval, expected.interval);
        // Exactly the two-decimal value, as it is stored and shown.
        QVERIFY2(next.easeFactor == expected.easeFactor,
            qPrintable(u"%1 != %2"_s.arg(next.easeFactor, 0, 'g', 17).arg(expected.easeFactor)));
        // The date text must parse for the extreme rows too, where the interval sits at its limit.
        QVERIFY(QDateTime::fromString(
            mirvo::learning::scheduleReview(grade, card, someMorning).nextReview, Qt::ISODateWithMs)
                    .isValid());
    }

    // "Repeat" each time the card comes back, carrying the stored state forward.
    void repeatDayAfterDay()
    {
        // Worked from the rounded values of the step before: 12 × 1.94 = 23.28 gives 23, then 23 ×
        // 1.8 = 41.4 gives 41. The ease reaches its floor at the ninth step, where 1.38 - 0.14 =
        // 1.24 becomes 1.3.
        const QList<int> intervals{1, 6, 12, 23, 41, 68, 103, 142, 185, 241};
        const QList<double> eases{2.36, 2.22, 2.08, 1.94, 1.8, 1.66, 1.52, 1.38, 1.3, 1.3};
        // A default state has to act as a new card with ease 2.5, or the first step would not give
        // 2.36.
        ReviewState card;
        for (qsizetype i = 0; i < intervals.size(); ++i) {
            card = mirvo::learning::scheduleReview(3, card, someMorning).state;
            QCOMPARE(card.repetitions, int(i) + 1);
            QCOMPARE(card.interval, intervals[i]);
            QVERIFY2(card.easeFactor == eases[i],
                qPrintable(u"step %1: %2"_s.arg(i + 1).arg(card.easeFactor, 0, 'g', 17)));
        }
    }

    // The expected text is in UTC with milliseconds, whatever offset the given moment has. Days
    // are added on the local calendar, so the wall-clock time stays the same and the UTC hour may
    // shift.
    void nextReview_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("grade");
        QTest::addColumn<ReviewState>("card");
        QTest::addColumn<QString>("expected");

        QTest::newRow("UTC, don't know")
            << "UTC"_ba << u"2026-03-10T10:00:00Z"_s << 1 << ReviewState{} << u"2026-03-11T10:00:00.000Z"_s;
        QTest::newRow("UTC, the clock's milliseconds kept") << "UTC"_ba << u"2026-03-10T10:00:00.123Z"_s << 1
                                                            << ReviewState{} << u"2026-03-11T10:00:00.123Z"_s;
        QTest::newRow("UTC+3, don't know") << "Europe/Moscow"_ba << u"2026-03-10T10:00:00+03:00"_s << 1
                                           << ReviewState{} << u"2026-03-11T07:00:00.000Z"_s;
        // It is still 10 March in UTC here. One local day later is 12 March 01:30, which is 11
        // March 22:30 in UTC.
        QTest::newRow("UTC+3, local date ahead of UTC")
            << "Europe/Moscow"_ba << u"2026-03-11T01:30:00+03:00"_s << 1 << ReviewState{}
            << u"2026-03-11T22:30:00.000Z"_s;
        // 36500 days are a hundred years less the 24 leap days between (2100 has none), so 10
        // March becomes 14 February.
        QTest::newRow("UTC+3, know") << "Europe/Moscow"_ba << u"2026-03-10T23:30:00+03:00"_s << 5
                                     << ReviewState{} << u"2126-02-14T20:30:00.000Z"_s;
        // Summer time starts on 29 March: the same local noon is an hour earlier in UTC.
        QTest::newRow("Berlin, into summer time") << "Europe/Berlin"_ba << u"2026-03-28T12:00:00+01:00"_s << 1
                                                  << ReviewState{} << u"2026-03-29T10:00:00.000Z"_s;
        // The second repeat gives 6 days: 25 March becomes 31 March at 08:15:30.250, now two hours
        // ahead of UTC instead of one.
        QTest::newRow("Berlin, six days over the change")
            << "Europe/Berlin"_ba << u"2026-03-25T08:15:30.250+01:00"_s << 3 << ReviewState{1, 2.5, 1}
            << u"2026-03-31T06:15:30.250Z"_s;
        QTest::newRow("Berlin, out of summer time") << "Europe/Berlin"_ba << u"2026-10-24T12:00:00+02:00"_s
                                                    << 1 << ReviewState{} << u"2026-10-25T11:00:00.000Z"_s;
        // Clocks go forward on 8 March, so 22:00 the next evening is 23 hours away and falls on 9
        // March in UTC.
        QTest::newRow("New York, evening over the change")
            << "America/New_York"_ba << u"2026-03-07T22:00:00-05:00"_s << 1 << ReviewState{}
            << u"2026-03-09T02:00:00.000Z"_s;
        // The moment may come in any form; the calendar is the local one.
        QTest::newRow("Berlin, now given in UTC") << "Europe/Berlin"_ba << u"2026-03-28T11:00:00Z"_s << 1
                                                  << ReviewState{} << u"2026-03-29T10:00:00.000Z"_s;
    }

    void nextReview()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, now);
        QFETCH(int, grade);
        QFETCH(ReviewState, card);
        QFETCH(QString, expected);
        // Must come before the call that reads the local calendar. As a local object it also
        // restores TZ when QCOMPARE fails and returns early.
        const ScopedZone local(zone);
        QCOMPARE(mirvo::learning::scheduleReview(grade, card, at(now)).nextReview, expected);
    }

    // The key is the UTC date of the moment, not the local one: 01:30 at UTC+3 is 22:30 the
    // evening before, and 20:00 in New York in January is already 01:00 the next day.
    void dayKey_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("localDate");
        QTest::addColumn<QTime>("localTime");
        QTest::addColumn<QString>("expected");

        QTest::newRow("UTC+3, 23:30")
            << "Europe/Moscow"_ba << QDate(2026, 3, 10) << QTime(23, 30) << u"2026-03-10"_s;
        QTest::newRow("UTC+3, 01:30")
            << "Europe/Moscow"_ba << QDate(2026, 3, 11) << QTime(1, 30) << u"2026-03-10"_s;
        QTest::newRow("UTC+3, 03:00")
            << "Europe/Moscow"_ba << QDate(2026, 3, 11) << QTime(3, 0) << u"2026-03-11"_s;
        QTest::newRow("UTC-5, 20:00")
            << "America/New_York"_ba << QDate(2026, 1, 31) << QTime(20, 0) << u"2026-02-01"_s;
        QTest::newRow("UTC, midnight") << "UTC"_ba << QDate(2026, 12, 31) << QTime(0, 0) << u"2026-12-31"_s;
    }

    void dayKey()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, localDate);
        QFETCH(QTime, localTime);
        QFETCH(QString, expected);
        // The QDateTime below has no offset of its own and takes the process zone, so the zone has
        // to be set first.
        const ScopedZone local(zone);
        QCOMPARE(mirvo::store::dayKey(QDateTime(localDate, localTime)), expected);
    }

    void roundHalfUp_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("half") << 32.5 << 33.0;
        QTest::newRow("below half") << 184.49 << 184.0;
        // Adding 0.5 and taking the floor fails here: 0.49999999999999994 + 0.5 rounds to 1.0 in
        // double arithmetic, giving 1 instead of 0.
        QTest::newRow("largest double below a half") << std::nextafter(0.5, 0.0) << 0.0;
        QTest::newRow("whole") << 12.0 << 12.0;
    }

    void roundHalfUp()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(mirvo::learning::roundHalfUp(value), expected);
    }
};

// The test class has Q_OBJECT in a .cpp file, so its moc output must be included below for the
// program to link.
QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
