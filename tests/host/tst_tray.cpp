/*
 * Checks the host's tray: what its menu holds, which signals clicks and menu choices give, and
 * what the card's items do to the store. Each test builds its own Tray and fires actions or
 * activation signals in code, so no real mouse is needed. The data-driven test also opens a store
 * in a temporary folder, wires the tray to its database, event bus and a fixed clock, and reads
 * the setting back after the event arrives. The time zone is set once, before the tests run.
 */
#include "app/tray.h"
#include "storetesting.h"

#include <ctime>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using mirvo::host::Tray;

namespace {
// Differs from both ends the pause rows expect (22:45 and midnight), so a row that still holds it
// shows that the item left the setting alone.
const QString earlierPause = u"2026-12-18T22:00:00.000Z"_s;
}

class TestTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC"); // "tomorrow" is the next local midnight
        // The C library keeps its own copy of the zone, so it has to read TZ again after the
        // change.
        tzset();
    }

    void menuItemsInOrder()
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        Tray tray;
        QVERIFY(tray.create(QIcon(pixmap), u"Mirvo - Learn English Words"_s));
        QCOMPARE(tray.icon()->toolTip(), u"Mirvo - Learn English Words"_s);

        QStringList items;
        for (const QAction* action : tray.menu()->actions()) {
            // A separator becomes "-", so the one comparison below covers the grouping as well as
            // the ids, texts and order.
            items << (action->isSeparator() ? u"-"_s : action->objectName() + u'=' + action->text());
            if (!action->isSeparator()) {
                QVERIFY(action->isEnabled());
                QVERIFY(action->shortcut().isEmpty());
            }
        }
        QCOMPARE(items,
            QStringList(
                {u"show=Open Mirvo"_s, u"toggle_overlay=Toggle Overlay"_s, u"-"_s, u"next_word=Next word"_s,
                    u"speak_word=Speak word"_s, u"-"_s, u"pause_hour=Pause for 1 hour"_s,
                    u"pause_tomorrow=Pause until tomorrow"_s, u"resume=Resume"_s, u"-"_s, u"quit=Quit"_s}));
    }

    void itemsAndClicks()
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        Tray tray;
        QVERIFY(tray.create(QIcon(pixmap), u"tip"_s));
        QSignalSpy show(&tray, &Tray::showRequested);
        QSignalSpy toggle(&tray, &Tray::toggleOverlayRequested);
        QSignalSpy quit(&tray, &Tray::quitRequested);

        // Index 1 is toggle_overlay, after show.
        tray.menu()->actions().at(1)->trigger();
        tray.choose(u"unknown"_s);
        emit tray.icon()->activated(QSystemTrayIcon::Context);
        emit tray.icon()->activated(QSystemTrayIcon::DoubleClick);
        // Four stimuli, one signal: the unknown id, the context click and the double click must
        // add nothing to the toggle.
        QCOMPARE(show.count() + toggle.count() + quit.count(), 1);
        QCOMPARE(toggle.count(), 1);

        emit tray.icon()->activated(QSystemTrayIcon::Trigger); // primary click
        QCOMPARE(show.count(), 1);
        tray.menu()->actions().last()->trigger();
        QCOMPARE(quit.count(), 1);
    }

    // The card's items: a pause is stored with its end by the clock and announced; the word
    // items are events for the card.
    void cardItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("stored"); // overlay_paused_until afterwards
        QTest::newRow("pause an hour")
            << u"pause_hour"_s << u"settings-changed"_s << u"2026-12-18T22:45:00.000Z"_s;
        QTest::newRow("pause until tomorrow")
            << u"pause_tomorrow"_s << u"settings-changed"_s << u"2026-12-19T00:00:00.000Z"_s;
        QTest::newRow("resume") << u"resume"_s << u"settings-changed"_s << u""_s;
        QTest::newRow("next word") << u"next_word"_s << u"show-next-word"_s << earlierPause;
        QTest::newRow("speak word") << u"speak_word"_s << u"speak-current-word"_s << earlierPause;
    }

    void cardItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, event);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        mirvo::testing::StoreFixture store(dir.path());
        store.open();
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        Tray tray;
        QVERIFY(tray.create(QIcon(pixmap), u"tip"_s));
        // One hour after 21:45 is 22:45, and the next midnight in UTC starts 19 December; the
        // pause rows expect these two.
        const mirvo::store::FixedClock clock(QDateTime(QDate(2026, 12, 18), QTime(21, 45), Qt::UTC));
        mirvo::host::wireCardItems(tray, store.db, *store.bus, clock);
        // Written and awaited before the spy exists, so the count below starts from the chosen
        // item alone.
        mirvo::testing::wait(store.db.execute(
            u"UPDATE settings SET value = $1 WHERE key = 'overlay_paused_until'"_s, earlierPause));
        QSignalSpy events(store.bus, &mirvo::store::EventBus::delivered);

        tray.choose(item);
        // The event may come through the event loop, so the test waits for it before it reads the
        // stored value.
        QTRY_COMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(0).toString(), event);
        const auto rows = mirvo::testing::wait(
            store.db.select(u"SELECT value FROM settings WHERE key = 'overlay_paused_until'"_s));
        QCOMPARE(rows.first().value(u"value"_s).toString(), stored);
    }

    void noIconNoTray()
    {
        Tray tray;
        // A null icon makes create() return false.
        QVERIFY(!tray.create(QIcon(), u"tip"_s));
    }
};

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
