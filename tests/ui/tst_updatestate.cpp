/*
 * Drives an UpdateState against a fake host and checks the offered version, the progress figures,
 * the error text and the calls made. A test fills the offers and notices of a Screen, whose open()
 * builds the state and waits for a first check; installAsync() then checks again, installs and
 * asks for a restart. Commands from the state end in answer(), which records them and picks the
 * reply, while progress notices travel over the store's bus. Offers have to be set before open(),
 * because its check already takes one.
 */
#include "main/settings/updates/updatestate.h"
#include "storetesting.h"

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace mirvo;
using namespace mirvo::ui;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

class TestUpdateState : public QObject
{
    Q_OBJECT

    // A main page whose host offers `offered` (none: nothing newer; "fail": the check
    // fails), publishes `notices` while installing, then answers `installError` (empty:
    // success). Every call is recorded by name.
    struct Screen
    {
        // Declared ahead of the store and the page, which both take its path, so it is created
        // first and removed last.
        QTemporaryDir dir;
        StoreFixture store{dir.path()};
        QStringList calls;
        QList<QStringList> offers; // one entry per check, the last repeats
        QList<QVariantMap> notices;
        QString installError;
        int progressSeenAtAnswer = -1;
        store::PageContext page{u"main"_s, store::PageContext::OpenMode::Initialise,
            {store.db, *store.bus, [this](QString name, Json args) { return answer(name, args); },
                dir.path()}};

        // The arguments are taken by value, so they live in the coroutine frame and stay valid
        // across the sleep.
        QCoro::Task<CommandResult> answer(QString name, Json args)
        {
            // The version joins the name, as in "install_update 1.2.0", so comparing the calls
            // also shows which version was asked for.
            calls.append(name
                + (args.contains("version") ? u' ' + QString::fromStdString(args["version"]) : QString()));
            if (name == u"check_update") {
                // With {{"1.2.0"}, {}} the first check is offered 1.2.0 and later ones nothing. An
                // empty list gives an empty offer too, through value(0).
                const QStringList offer = offers.size() > 1 ? offers.takeFirst() : offers.value(0);
                if (offer.value(0) == u"fail")
                    co_return std::unexpected(u"no network"_s);
                if (offer.isEmpty())
                    co_return CommandResult(nullptr);
                co_return Json{{"version", offer.first().toStdString()}};
            }
            if (name == u"install_update") {
                for (const QVariantMap& notice : notices)
                    store.bus->publish(u"update-progress"_s, notice);
                co_await QCoro::sleepFor(30ms); // the notices arrive while the download runs
                if (!installError.isEmpty())
                    co_return std::unexpected(installError);
            }
            // Reached by an install without an error text and by commands that need no reply of
            // their own, such as restart_app.
            co_return CommandResult(nullptr);
        }
        std::unique_ptr<UpdateState> open()
        {
            auto state = std::make_unique<UpdateState>(page);
            wait(state->checkAsync());
            return state;
        }
    };

    static QVariantMap start(qint64 total) { return {{u"kind"_s, u"start"_s}, {u"total"_s, total}}; }
    static QVariantMap chunk(qint64 length) { return {{u"kind"_s, u"chunk"_s}, {u"length"_s, length}}; }
    static QVariantMap finish() { return {{u"kind"_s, u"finish"_s}}; }

private slots:
    void openingChecks_data()
    {
        QTest::addColumn<QStringList>("offer");
        QTest::addColumn<bool>("available");
        QTest::newRow("newer") << QStringList{u"1.2.0"_s} << true;
        QTest::newRow("nothing newer") << QStringList() << false;
        // A failed opening check leaves error() empty; aSecondCheckDecides() shows that a failed
        // check during an install does not.
        QTest::newRow("check fails silently") << QStringList{u"fail"_s} << false;
    }
    void openingChecks()
    {
        QFETCH(QStringList, offer);
        QFETCH(bool, available);
        Screen screen;
        screen.offers = {offer};
        auto state = screen.open();
        QCOMPARE(state->available(), available);
        QCOMPARE(state->version(), available ? offer.first() : QString());
        QCOMPARE(state->error(), QString());
        QCOMPARE(state->currentVersion(), u"1.0.1"_s);
    }

    void progress_data()
    {
        QTest::addColumn<QList<QVariantMap>>("notices");
        QTest::addColumn<QList<int>>("figures"); // after each notice
        // Lengths add up against the total and are rounded: 50 of 200 is 25, 99 of 200 is 49.5 and
        // shows as 50, 200 of 200 is 100.
        QTest::newRow("with a total") << QList<QVariantMap>{start(200), chunk(50), chunk(49), chunk(101),
            finish()} << QList<int>{0, 25, 50, 100, 100};
        // With a total of 0 there is nothing to divide by, so the figure stays at 0 until the
        // finish notice makes it 100.
        QTest::newRow("without a total")
            << QList<QVariantMap>{start(0), chunk(50), chunk(50), finish()} << QList<int>{0, 0, 0, 100};
    }
    void progress()
    {
        QFETCH(QList<QVariantMap>, notices);
        QFETCH(QList<int>, figures);
        Screen screen;
        screen.offers = {{u"1.2.0"_s}};
        auto state = screen.open();
        QList<int> seen;
        // Changes made by the second check, before the download starts, are filtered out by
        // downloading().
        connect(state.get(), &UpdateState::changed, this, [&] {
            if (state->downloading())
                seen.append(state->progress());
        });
        screen.notices = notices;
        wait(state->installAsync());
        // The first check comes from open(), the second from the install itself.
        QCOMPARE(screen.calls,
            QStringList({u"check_update"_s, u"check_update"_s, u"install_update 1.2.0"_s, u"restart_app"_s}));
        seen.removeFirst(); // the download starting
        // Equal figures in a row count as well, so each notice has to cause its own changed
        // signal.
        QCOMPARE(seen, figures);
        QVERIFY(state->downloading()); // the application restarts from here
    }

    void aFailedInstallShowsItsTextAndARetryStartsFromZero()
    {
        Screen screen;
        screen.offers = {{u"1.2.0"_s}};
        auto state = screen.open();
        screen.notices = {start(100), chunk(40)};
        screen.installError = u"the update package's signature does not match the package"_s;
        wait(state->installAsync());
        QVERIFY(!state->downloading());
        QCOMPARE(state->error(), screen.installError);
        // 40 of 100 had arrived; the failure leaves the figure standing until a retry.
        QCOMPARE(state->progress(), 40);
        QVERIFY(!screen.calls.contains(u"restart_app"_s));

        screen.notices = {};
        screen.installError = u"no complete answer from x.test within 1.8e+03 s"_s;
        bool startedAtZero = false;
        connect(state.get(), &UpdateState::changed, this, [&] {
            // No notices are sent this time, so a figure other than 0 would be left over from the
            // first attempt.
            if (state->downloading())
                startedAtZero = state->progress() == 0 && state->error().isEmpty();
        });
        wait(state->installAsync());
        QVERIFY(startedAtZero);
        QCOMPARE(state->error(), screen.installError);
    }

    void aSecondCheckDecides()
    {
        Screen screen;
        // The first entry serves open(), the empty one the check inside the install, which
        // therefore stops before install_update. The earlier offer stays available.
        screen.offers = {{u"1.2.0"_s}, {}};
        auto state = screen.open();
        wait(state->installAsync());
        QVERIFY(state->available());
        QVERIFY(!state->downloading());
        QCOMPARE(state->error(), QString());
        QCOMPARE(screen.calls, QStringList({u"check_update"_s, u"check_update"_s}));

        screen.offers = {{u"fail"_s}};
        wait(state->installAsync());
        QCOMPARE(state->error(), u"no network"_s);
    }

    void aDownloadOutlivesTheScreenAndStillRestarts()
    {
        Screen screen;
        screen.offers = {{u"1.2.0"_s}};
        auto state = screen.open();
        state->install();
        // The state may go only once the install is under way; its 30 ms sleep leaves time for
        // that.
        QTRY_VERIFY(screen.calls.contains(u"install_update 1.2.0"_s));
        state.reset(); // the Settings screen closes
        QTRY_VERIFY(screen.calls.contains(u"restart_app"_s));
    }

    void progressOfAnotherDownloadIsIgnored()
    {
        Screen screen;
        screen.offers = {{u"1.2.0"_s}};
        auto state = screen.open();
        // No install is running, so this finish notice must not lift the figure to 100.
        screen.store.bus->publish(u"update-progress"_s, finish());
        QTest::qWait(20);
        QCOMPARE(state->progress(), 0);
    }
};

QTEST_MAIN(TestUpdateState)
#include "tst_updatestate.moc"
