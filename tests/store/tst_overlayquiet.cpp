/*
 * Checks when cards stay hidden, when a pause ends, how its end is stored as text, and how long a
 * timer should wait for it. The zone is set to Berlin once, before any test runs, and the helper
 * local() reads its times in that zone. The functions under test are given the current time as an
 * argument, so no test depends on the real clock. A pause is an instant: an invalid QDateTime
 * means none, and its stored form is UTC text.
 */
#include "store/overlayquiet.h"

#include <ctime>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo::store;

Q_DECLARE_METATYPE(mirvo::store::CardQuiet)
Q_DECLARE_METATYPE(mirvo::store::PauseLength)

namespace {

// The text has no offset, so it is read in the process zone. Call it from the tests and not from a
// file-level constant, which would be built before initTestCase sets Berlin.
QDateTime local(const QString& text)
{
    return QDateTime::fromString(text, u"yyyy-MM-dd HH:mm"_s);
}

} // namespace

class TestOverlayQuiet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone with summer time, so the table crosses a clock change.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void cardQuietRule_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QString>("pausedUntil"); // minutes from now; empty: no pause
        QTest::addColumn<CardQuiet>("expected");
        QTest::newRow("nothing") << true << false << QString() << CardQuiet::Shown;
        QTest::newRow("full screen") << true << true << QString() << CardQuiet::FullScreen;
        QTest::newRow("full screen, switch off") << false << true << QString() << CardQuiet::Shown;
        // A running pause comes before full screen and holds whatever the setting says; the
        // setting decides just whether full screen hides cards.
        QTest::newRow("paused") << true << false << u"30"_s << CardQuiet::Paused;
        QTest::newRow("paused and full screen") << true << true << u"30"_s << CardQuiet::Paused;
        QTest::newRow("paused, switch off") << false << true << u"1"_s << CardQuiet::Paused;
        // The end doesn't belong to the pause: at exactly that moment cards are shown again.
        QTest::newRow("pause ends now") << true << false << u"0"_s << CardQuiet::Shown;
        QTest::newRow("pause ended") << true << false << u"-5"_s << CardQuiet::Shown;
        QTest::newRow("pause ended, full screen") << true << true << u"-5"_s << CardQuiet::FullScreen;
    }

    void cardQuietRule()
    {
        QFETCH(bool, setting);
        QFETCH(bool, fullScreen);
        QFETCH(QString, pausedUntil);
        QFETCH(CardQuiet, expected);
        const QDateTime now = local(u"2026-12-18 10:00"_s);
        const QDateTime end = pausedUntil.isEmpty() ? QDateTime() : now.addSecs(60 * pausedUntil.toInt());
        QCOMPARE(cardQuiet({setting, fullScreen, end}, now), expected);
    }

    void pauseEnds_data()
    {
        // Both the wall-clock end and the elapsed seconds are given, because on days when the
        // clocks change one doesn't follow from the other.
        QTest::addColumn<PauseLength>("length");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("end"); // local
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("an hour") << PauseLength::OneHour << u"2026-12-18 10:00"_s << u"2026-12-18 11:00"_s
                                 << qint64(3600);
        QTest::newRow("an hour past midnight")
            << PauseLength::OneHour << u"2026-12-31 23:30"_s << u"2027-01-01 00:30"_s << qint64(3600);
        // The hour from 02:00 to 03:00 doesn't exist that night, so one real hour after 01:30 the
        // clock shows 03:30. Adding an hour to the clock reading would land in the gap.
        QTest::newRow("an hour over the spring change")
            << PauseLength::OneHour << u"2026-03-29 01:30"_s << u"2026-03-29 03:30"_s << qint64(3600);
        QTest::newRow("tomorrow, morning")
            << PauseLength::UntilTomorrow << u"2026-12-18 09:15"_s << u"2026-12-19 00:00"_s << qint64(53100);
        QTest::newRow("tomorrow, a minute before midnight")
            << PauseLength::UntilTomorrow << u"2026-12-18 23:59"_s << u"2026-12-19 00:00"_s << qint64(60);
        // Starting right at midnight gives the next midnight, a full day, and not a pause of no
        // length.
        QTest::newRow("tomorrow, at midnight")
            << PauseLength::UntilTomorrow << u"2026-12-18 00:00"_s << u"2026-12-19 00:00"_s << qint64(86400);
        QTest::newRow("tomorrow, new year")
            << PauseLength::UntilTomorrow << u"2026-12-31 18:00"_s << u"2027-01-01 00:00"_s << qint64(21600);
        QTest::newRow("tomorrow, month end in a leap year")
            << PauseLength::UntilTomorrow << u"2028-02-28 12:00"_s << u"2028-02-29 00:00"_s << qint64(43200);
        // Clocks go back at 03:00 on the 25th, after this pause has ended, so it is a plain hour.
        QTest::newRow("tomorrow, the day before the autumn change")
            << PauseLength::UntilTomorrow << u"2026-10-24 23:00"_s << u"2026-10-25 00:00"_s << qint64(3600);
        // From midnight to midnight that day is 25 × 3600 = 90000 seconds; adding 86400 would end
        // the pause at 23:00.
        QTest::newRow("tomorrow, the autumn change day (25 hours)")
            << PauseLength::UntilTomorrow << u"2026-10-25 00:00"_s << u"2026-10-26 00:00"_s << qint64(90000);
    }

    void pauseEnds()
    {
        QFETCH(PauseLength, length);
        QFETCH(QString, now);
        QFETCH(QString, end);
        QFETCH(qint64, seconds);
        const QDateTime start = local(now);
        // The result is turned to local time for the text check, so it may come in any form. The
        // UTC call below must find the same local midnight, although the date in UTC can be a
        // different one.
        const QDateTime result = pauseEnd(length, start);
        QCOMPARE(result.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s), end);
        QCOMPARE(start.secsTo(result), seconds);
        // From a UTC clock the same instant.
        QCOMPARE(pauseEnd(length, start.toUTC()), result);
    }

    void storedText_data()
    {
        // The two valid rows name the same instant, 23:00 UTC on 18 December, so both must be
        // written back as the same UTC text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("garbage") << u"soon"_s << false;
        QTest::newRow("UTC") << u"2026-12-18T23:00:00.000Z"_s << true;
        QTest::newRow("with an offset") << u"2026-12-19T00:00:00+01:00"_s << true;
    }

    void storedText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const QDateTime read = readPause(text);
        QCOMPARE(read.isValid(), valid);
        if (valid) {
            QCOMPARE(read, QDateTime(QDate(2026, 12, 18), QTime(23, 0), Qt::UTC));
            QCOMPARE(pauseText(read), u"2026-12-18T23:00:00.000Z"_s);
        }
        // No pause is stored as an empty text, and the "empty" row shows the way back: it reads as
        // an invalid time.
        QCOMPARE(pauseText(QDateTime()), QString());
        const QDateTime end = pauseEnd(PauseLength::UntilTomorrow, local(u"2026-12-18 09:15"_s));
        QCOMPARE(pauseText(end), u"2026-12-18T23:00:00.000Z"_s); // midnight in Berlin
        QCOMPARE(readPause(pauseText(end)), end);
    }

    void timerWait()
    {
        const QDateTime now = local(u"2026-12-18 10:00"_s);
        QCOMPARE(msUntil(now.addSecs(90), now), 90000);
        QCOMPARE(msUntil(now.addSecs(-90), now), 0);
        // 40 days are 3,456,000,000 ms, more than a 32-bit int holds, so the wait is cut to one
        // day, 86,400,000 ms. An end already past gives 0 and not a negative wait.
        QCOMPARE(msUntil(now.addDays(40), now), 24 * 3600 * 1000); // set again when it fires
    }
};

QTEST_GUILESS_MAIN(TestOverlayQuiet)
#include "tst_overlayquiet.moc"
