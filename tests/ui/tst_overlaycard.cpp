#include "overlay/overlaycard.h"
#include "overlay/overlaylook.h"
#include "storetesting.h"

#include <QCoro/QCoroSignal>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::ui;
using mirvo::store::DatabaseBridge;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

namespace {

QCoro::Task<> noWait(std::chrono::milliseconds)
{
    co_return;
}

} // namespace

// Holds a change cycle's wait until the test opens it.
class Gate : public QObject
{
    Q_OBJECT

signals:
    void opened();
};

class TestOverlayCard : public QObject
{
    Q_OBJECT

    // The main page's store (seeded) and the overlay's own page on the same bridge and bus.
    struct Pages
    {
        QTemporaryDir dir;
        StoreFixture main{dir.path()};
        QStringList commands;
        store::PageContext overlay{u"overlay"_s, store::PageContext::OpenMode::ReadOnly,
            {main.db, *main.bus,
                [this](QString name, Json) -> QCoro::Task<CommandResult> {
                    commands.append(name);
                    co_return CommandResult(nullptr);
                },
                dir.path()}};

        Pages() { main.open(); }
        void set(const QString& key, const QString& value)
        {
            wait(main.db.execute(
                u"INSERT OR REPLACE INTO settings (key, value) VALUES ($1, $2)"_s, key, value));
        }
        void announce() { main.bus->publish(u"settings-changed"_s, {{u"key"_s, u"x"_s}}); }
    };

private slots:
    void look_data()
    {
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("transcription");
        QTest::addColumn<int>("translation");
        QTest::newRow("12") << 12 << 9 << 11;
        QTest::newRow("20") << 20 << 11 << 14;
        QTest::newRow("25") << 25 << 14 << 18;
        QTest::newRow("30") << 30 << 17 << 21;
        QTest::newRow("32") << 32 << 18 << 22;
    }

    void look()
    {
        QFETCH(int, fontSize);
        QFETCH(int, transcription);
        QFETCH(int, translation);
        QCOMPARE(transcriptionSize(fontSize), transcription);
        QCOMPARE(translationSize(fontSize), translation);
    }

    void colours()
    {
        QCOMPARE(cardBackground(overlayTheme(u"glass").bg, 85), u"rgba(255, 255, 255, 0.85)"_s);
        QCOMPARE(cardBackground(overlayTheme(u"dark").bg, 100), u"rgba(8, 8, 8, 1)"_s);
        QCOMPARE(cardBackground(overlayTheme(u"pink").bg, 20), u"rgba(50, 10, 30, 0.2)"_s);
        QCOMPARE(QStringView(overlayTheme(u"no-such-theme").id), u"dark");
        QCOMPARE(cssColor(u"rgba(255, 255, 255, 0.85)"), QColor::fromRgbF(1, 1, 1, 0.85f));
        QCOMPARE(cssColor(u"#fef3c7"), QColor(0xfe, 0xf3, 0xc7));
    }

    void fadeFollowsTheEaseCurve_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<double>("value");
        QTest::newRow("start") << 0.0 << 1.0 << 0 << 0.0;
        QTest::newRow("half way in") << 0.0 << 1.0 << 200 << 0.8024; // CSS "ease" at 50 %
        QTest::newRow("half way out") << 1.0 << 0.0 << 200 << 0.1976;
        QTest::newRow("end") << 0.0 << 1.0 << 400 << 1.0;
        QTest::newRow("past the end") << 1.0 << 0.0 << 5000 << 0.0;
        QTest::newRow("from part way") << 0.5 << 1.0 << 200 << 0.9012;
    }

    void fadeFollowsTheEaseCurve()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(int, elapsed);
        QFETCH(double, value);
        QVERIFY2(std::abs(Fade::at(from, to, elapsed) - value) < 0.002,
            qPrintable(QString::number(Fade::at(from, to, elapsed))));
    }

    // The window fades in steps over the fade's time, and then the fade's timer stops.
    void cardFadesInStepsThenSleeps()
    {
        Pages pages;
        OverlayCard card(pages.overlay, noWait);
        QSignalSpy steps(&card, &OverlayCard::fadeChanged);
        QTRY_VERIFY(card.hasWord() && card.shown());
        QTRY_COMPARE(card.fade(), 1.0);
        QVERIFY2(steps.count() >= 5, qPrintable(QString::number(steps.count())));
        QVERIFY(!card.fading().running());
        steps.clear();
        wait(card.changeCycle());
        QVERIFY(card.shown());
        QTRY_VERIFY(!card.fading().running());
        QCOMPARE(card.fade(), 1.0);
    }

    void leadingIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -1: none
        QTest::newRow("plain") << u"15000"_s << 15000;
        QTest::newRow("trailing text") << u"250px"_s << 250;
        QTest::newRow("blank first") << u"  7"_s << 7;
        QTest::newRow("decimal") << u"12.9"_s << 12;
        QTest::newRow("not a number") << u"fast"_s << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("beyond int") << u"99999999999999"_s << std::numeric_limits<int>::max();
    }

    void leadingIntegers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(leadingInteger(text).value_or(-1), value);
    }

    void startShowsAWordAndAsksToBeShown()
    {
        Pages pages;
        pages.set(u"target_language"_s, u"es"_s);
        pages.set(u"overlay_theme"_s, u"glass"_s);
        pages.set(u"app_font"_s, u"Comic Sans"_s);
        OverlayCard card(pages.overlay, noWait);
        QTRY_VERIFY(card.hasWord() && card.shown());
        QCOMPARE(card.language(), u"es"_s);
        QVERIFY(card.wordId() >= 1 && card.wordId() <= 500); // library 1
        QCOMPARE(card.translation(),
            pages.overlay.translations().displayTranslation(card.wordEn(), QString(), u"es"_s));
        QCOMPARE(card.background(), u"rgba(255, 255, 255, 0.85)"_s);
        QCOMPARE(card.fontFamily(), u"'Montserrat', sans-serif"_s);
        QTRY_COMPARE(pages.commands, QStringList{u"show_overlay"_s});
        QVERIFY(card.timer().isActive());
        QCOMPARE(card.timer().interval(), 10000);
    }

    void disabledOverlayCyclesButIsNeverShown()
    {
        Pages pages;
        pages.set(u"overlay_enabled"_s, u"false"_s);
        OverlayCard card(pages.overlay, noWait);
        QTRY_VERIFY(card.hasWord() && card.shown());
        QSignalSpy words(&card, &OverlayCard::wordChanged);
        wait(card.changeCycle());
        QCOMPARE(words.count(), 1);
        QVERIFY(card.shown());
        QCOMPARE(pages.commands, QStringList());
    }

    // A full-screen window in front on the card's screen, with the switch on: the card
    // fades out, its window is hidden and its timer stops; when the window leaves, a new
    // word comes with the window and the timer.
    void fullScreenInFront_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("sameScreen");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("on, the card's screen") << u"true"_s << true << true;
        QTest::newRow("default, the card's screen") << QString() << true << true;
        QTest::newRow("off, the card's screen") << u"false"_s << true << false;
        QTest::newRow("on, another screen") << u"true"_s << false << false;
    }

    void fullScreenInFront()
    {
        QFETCH(QString, setting);
        QFETCH(bool, sameScreen);
        QFETCH(bool, quiet);
        Pages pages;
        if (!setting.isNull())
            pages.set(u"overlay_quiet_fullscreen"_s, setting);
        QWindow window;
        window.show();
        OverlayCard card(pages.overlay, noWait);
        card.setWindow(&window);
        QTRY_VERIFY(card.hasWord() && card.shown());
        QTRY_COMPARE(pages.commands, QStringList{u"show_overlay"_s});
        QSignalSpy words(&card, &OverlayCard::wordChanged);

        const QRect screen = window.screen()->geometry();
        card.setFullScreenFront(sameScreen ? screen : screen.translated(screen.width(), 0));
        QCOMPARE(card.quiet() != store::CardQuiet::Shown, quiet);
        QCOMPARE(card.shown(), !quiet);
        QCOMPARE(card.timer().isActive(), !quiet);
        QTRY_COMPARE(pages.commands.size(), quiet ? 2 : 1);
        if (quiet)
            QCOMPARE(pages.commands.last(), u"hide_overlay"_s);
        QCOMPARE(words.count(), 0);

        card.setFullScreenFront({});
        QTRY_VERIFY(card.shown());
        QCOMPARE(card.quiet(), store::CardQuiet::Shown);
        QCOMPARE(words.count(), quiet ? 1 : 0); // back with a new word
        QCOMPARE(pages.commands.size(), quiet ? 3 : 1);
        if (quiet)
            QCOMPARE(pages.commands.last(), u"show_overlay"_s);
        QVERIFY(card.timer().isActive());
        QCOMPARE(card.timer().remainingTime() > 9000, true);
    }

    // A stored pause holds from the start: no word shown, no window asked for, no timer,
    // until the pause's end comes; then the card shows as it would have at start.
    void storedPauseHoldsAndEndsByItself()
    {
        Pages pages;
        const QDateTime now = QDateTime::currentDateTime();
        store::FixedClock clock(now);
        pages.set(u"overlay_paused_until"_s, store::pauseText(now.addMSecs(300)));
        OverlayCard card(pages.overlay, noWait);
        card.setClock(clock);
        QTRY_VERIFY(card.hasWord());
        QCOMPARE(card.quiet(), store::CardQuiet::Paused);
        QCOMPARE(card.pausedUntil(), now.addMSecs(300));
        QVERIFY(!card.shown());
        QVERIFY(!card.timer().isActive());
        QTest::qWait(500); // the pause timer fires, but by this clock the pause holds
        QCOMPARE(card.quiet(), store::CardQuiet::Paused);
        QVERIFY(pages.commands.isEmpty());

        clock.set(now.addSecs(1));
        QTRY_VERIFY(card.shown());
        QCOMPARE(card.quiet(), store::CardQuiet::Shown);
        QCOMPARE(pages.commands, QStringList{u"show_overlay"_s});
        QVERIFY(card.timer().isActive());
    }

    // A pause stored while the card shows (the tray) hides it; "Resume" brings it back.
    void pauseAndResumeThroughTheStore()
    {
        Pages pages;
        QWindow window;
        window.show();
        OverlayCard card(pages.overlay, noWait);
        card.setWindow(&window);
        QTRY_VERIFY(card.shown());
        QTRY_COMPARE(pages.commands, QStringList{u"show_overlay"_s});

        const QDateTime end = QDateTime::currentDateTime().addSecs(3600);
        wait(store::storeOverlayPause(pages.main.db, *pages.main.bus, end));
        QTRY_COMPARE(card.quiet(), store::CardQuiet::Paused);
        QVERIFY(!card.shown());
        QVERIFY(!card.timer().isActive());
        QTRY_COMPARE(pages.commands.last(), u"hide_overlay"_s);

        // Asked for while paused: a new word, still out of sight.
        QSignalSpy words(&card, &OverlayCard::wordChanged);
        pages.main.bus->publish(u"show-next-word"_s);
        QTRY_COMPARE(words.count(), 1);
        QVERIFY(!card.shown());
        QVERIFY(!card.timer().isActive());

        wait(store::storeOverlayPause(pages.main.db, *pages.main.bus, {}));
        QTRY_VERIFY(card.shown());
        QCOMPARE(pages.commands.last(), u"show_overlay"_s);
        QVERIFY(card.timer().isActive());
    }

    // The overlay turned on and off again from the tray during a pause stays off after it.
    void windowTurnedOffDuringAPauseStaysOff()
    {
        Pages pages;
        QWindow window;
        window.show();
        OverlayCard card(pages.overlay, noWait);
        card.setWindow(&window);
        QTRY_VERIFY(card.shown());
        QTRY_COMPARE(pages.commands, QStringList{u"show_overlay"_s});

        wait(store::storeOverlayPause(
            pages.main.db, *pages.main.bus, QDateTime::currentDateTime().addSecs(3600)));
        QTRY_COMPARE(pages.commands.last(), u"hide_overlay"_s);
        window.hide(); // what the host does for that command
        window.show(); // the user's "Toggle Overlay", twice
        window.hide();

        wait(store::storeOverlayPause(pages.main.db, *pages.main.bus, {}));
        QTRY_COMPARE(card.quiet(), store::CardQuiet::Shown);
        QTRY_VERIFY(card.timer().isActive());
        QCOMPARE(pages.commands, (QStringList{u"show_overlay"_s, u"hide_overlay"_s}));
        QVERIFY(!window.isVisible());
    }

    // "Next word" changes the word at once and starts the interval again.
    void nextWordChangesAtOnce()
    {
        Pages pages;
        OverlayCard card(pages.overlay, noWait);
        QTRY_VERIFY(card.hasWord() && card.shown());
        QSignalSpy words(&card, &OverlayCard::wordChanged);
        QTest::qWait(2000);
        const int before = card.timer().remainingTime();
        pages.main.bus->publish(u"show-next-word"_s);
        QTRY_COMPARE(words.count(), 1);
        QTRY_VERIFY(card.shown());
        // Restarted: further from its tick than the old one was, however slowly the change ran.
        QVERIFY(card.timer().remainingTime() > before);
    }

    // A new language: a word for it at once, and the next tick a full interval later.
    void languageChangeFetchesAtOnce()
    {
        Pages pages;
        pages.set(u"overlay_interval"_s, u"60000"_s);
        OverlayCard card(pages.overlay, noWait);
        QTRY_VERIFY(card.hasWord() && card.interval() == 60000);
        QTest::qWait(3000);
        // The restarted timer is further from its tick than the old one was, however slowly
        // the change runs (as long as it takes less than those 3 s).
        const int before = card.timer().remainingTime();
        QSignalSpy words(&card, &OverlayCard::wordChanged);
        pages.set(u"target_language"_s, u"de"_s);
        pages.announce();
        QTRY_COMPARE(words.count(), 1);
        QCOMPARE(card.language(), u"de"_s);
        QVERIFY2(card.timer().remainingTime() > before, qPrintable(QString::number(before)));
        QCOMPARE(pages.commands.size(), 2); // shown again, as at start
    }

    // Every word learned: the last word stays, fades out and in, and is spoken every time.
    void allLearnedKeepsTheLastWord()
    {
        Pages pages;
        wait(pages.main.db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (100, 'one', 1)"_s));
        wait(pages.main.db.execute(
            u"INSERT INTO words (id, library_id, word_en, word_ru) VALUES (9000, 100, 'tide', 'прилив')"_s));
        pages.set(u"active_library_id"_s, u"100"_s);
        pages.set(u"overlay_auto_speak"_s, u"true"_s);
        OverlayCard card(pages.overlay, noWait);
        QSignalSpy spoken(&card, &OverlayCard::pronounced);
        QTRY_VERIFY(card.hasWord() && card.shown());
        QTRY_COMPARE(spoken.count(), 1);
        wait(pages.main.db.execute(
            u"INSERT INTO progress (word_id, language, repetitions) VALUES (9000, 'ru', 3)"_s));
        wait(card.changeCycle());
        wait(card.changeCycle());
        QCOMPARE(card.wordEn(), u"tide"_s);
        QCOMPARE(spoken.count(), 3); // once per fade-in
        QVERIFY(card.shown());
    }

    // A large library is drawn from by position; a learned word drawn is put back, and
    // after a few the card asks for all unlearned words at once.
    void largeLibraryDraw()
    {
        Pages pages;
        DatabaseBridge& db = pages.main.db;
        wait(db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (200, 'large', 1)"_s));
        wait(db.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500)"
                        " INSERT INTO words (id, library_id, word_en, word_ru) SELECT 100000 + i, 200,"
                        " 'word ' || i, 'слово ' || i FROM n"_s));
        wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions)"
                        " SELECT id, 'ru', 3 FROM words WHERE library_id = 200 AND id <> 100011"_s));
        pages.set(u"active_library_id"_s, u"200"_s);
        pages.set(u"overlay_enabled"_s, u"false"_s);
        OverlayCard card(pages.overlay, noWait);
        QList<qint64> bounds;
        card.setRandom([&bounds](qint64 bound) {
            bounds.append(bound);
            return qint64(10); // the eleventh word by id
        });
        QTRY_VERIFY(card.hasWord());
        QCOMPARE(card.wordId(), 100011);
        QCOMPARE(bounds, QList<qint64>{2500});

        wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions) VALUES (100011, 'ru', 4)"_s));
        wait(db.execute(u"DELETE FROM progress WHERE word_id = 102000"_s));
        bounds.clear();
        wait(card.changeCycle());
        QCOMPARE(card.wordId(), 102000);
        QCOMPARE(bounds.size(), OverlayCard::positionTries);
    }

    void emptyLibraryDrawsNothingAndKeepsTrying()
    {
        Pages pages;
        pages.set(u"active_library_id"_s, u"777"_s);
        OverlayCard card(pages.overlay, noWait);
        QTRY_VERIFY(card.shown());
        wait(card.changeCycle());
        QVERIFY(!card.hasWord());
        QVERIFY(card.timer().isActive());
    }

    void speakCurrentWordSpeaksWhatIsShown()
    {
        Pages pages;
        OverlayCard card(pages.overlay, noWait);
        QTRY_VERIFY(card.hasWord());
        QSignalSpy spoken(&card, &OverlayCard::pronounced);
        pages.main.bus->publish(u"speak-current-word"_s);
        QTRY_COMPARE(spoken.count(), 1);
        QCOMPARE(spoken.first().first().toString(), card.wordEn());
    }

    // During a change the card speaks whichever word is current: the old one while faded out.
    void speakCurrentWordDuringACycle()
    {
        Pages pages;
        auto gate = std::make_shared<Gate>();
        OverlayCard card(pages.overlay, [gate](std::chrono::milliseconds) -> QCoro::Task<> {
            co_await qCoro(gate.get(), &Gate::opened);
        });
        QTRY_VERIFY(card.hasWord() && card.shown());
        const QString before = card.wordEn();
        QSignalSpy spoken(&card, &OverlayCard::pronounced);
        auto cycle = card.changeCycle(); // now waiting, faded out
        QVERIFY(!card.shown());
        pages.main.bus->publish(u"speak-current-word"_s);
        QTRY_COMPARE(spoken.count(), 1);
        QCOMPARE(spoken.at(0).at(0).toString(), before);

        QSignalSpy words(&card, &OverlayCard::wordChanged);
        emit gate->opened();
        wait(std::move(cycle));
        QCOMPARE(words.count(), 1);
        pages.main.bus->publish(u"speak-current-word"_s);
        QTRY_COMPARE(spoken.count(), 2);
        QCOMPARE(spoken.at(1).at(0).toString(), card.wordEn());
    }

    // A first start: the card waits for the main page to make the store, shows a word as
    // soon as it is ready, and changes it a full interval after that.
    void firstStartWaitsForTheStore()
    {
        QTemporaryDir dir;
        mirvo::testing::copySeededStore(dir.path());
        store::DatabaseBridge db;
        store::EventBus bus;
        db.open(dir.filePath(u"mirvo.db"_s));
        QStringList commands;
        store::PageContext overlay(u"overlay"_s, store::PageContext::OpenMode::ReadOnly,
            {db, bus,
                [&commands](QString name, Json) -> QCoro::Task<CommandResult> {
                    commands.append(name);
                    co_return CommandResult(nullptr);
                },
                dir.path()});
        OverlayCard card(overlay, noWait);
        QTest::qWait(1500);
        QVERIFY(!card.hasWord());
        QCOMPARE(commands, QStringList());

        store::PageContext main(
            u"main"_s, store::PageContext::OpenMode::Initialise, {db, bus, {}, dir.path()});
        wait(main.openDatabase());
        QTRY_VERIFY(card.hasWord() && card.shown());
        QCOMPARE(commands, QStringList{u"show_overlay"_s});
        QVERIFY2(
            card.timer().remainingTime() > 9000, qPrintable(QString::number(card.timer().remainingTime())));
    }

    // The learner language changes and the new language has nothing to show: the word
    // stays, its translation in the new language.
    void languageChangeWithNothingToShowTranslatesTheKeptWord()
    {
        Pages pages;
        OverlayCard card(pages.overlay, noWait);
        QTRY_VERIFY(card.hasWord() && card.shown());
        const QString word = card.wordEn();
        const QString russian = card.translation(); // the row's own text
        wait(pages.main.db.execute(u"INSERT INTO progress (word_id, language, repetitions)"
                                   " SELECT id, 'de', 3 FROM words WHERE library_id = 1"_s));
        pages.set(u"target_language"_s, u"de"_s);
        pages.announce();
        QTRY_COMPARE(card.language(), u"de"_s);
        const QString german = pages.overlay.translations().displayTranslation(word, QString(), u"de"_s);
        QVERIFY(!german.isEmpty() && german != russian);
        QTRY_COMPARE(card.translation(), german);
        QCOMPARE(card.wordEn(), word);
    }
};

QTEST_MAIN(TestOverlayCard) // the card follows its window's screen
#include "tst_overlaycard.moc"
