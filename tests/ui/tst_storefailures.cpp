/*
 * Checks how objects that load from the store report the end of a load, through the loading and
 * error they expose. One test hides a table so that a real load fails, brings the table back and
 * loads again, for five kinds of object handled alike as QObject. The other drives LoadState
 * directly with two coroutines that end when the test opens their gates, which fixes the order in
 * which overlapping loads finish.
 */
#include "main/libraries/librarywords.h"
#include "main/statistics/progressstatistics.h"
#include "store/clock.h"
#include "store/librarystore.h"
#include "store/loadstate.h"
#include "store/settingsstore.h"
#include "storetesting.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

// Holds a coroutine until the test emits opened(). The signal is not remembered, so the coroutine
// must already be waiting when it comes.
class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

// An object that shows a load state as its own.
class Owner : public QObject
{
    Q_OBJECT
signals:
    void loadingChanged();
    void errorChanged();

public:
    // The state reports through the signals of the object passed to it, so a spy on Owner sees the
    // changes.
    store::LoadState state{this, false};
};

// Every object that loads from the store ends a failed load: `loading` goes false, `error`
// holds the store's message, and the next good load clears it.
class TestStoreFailures : public QObject
{
    Q_OBJECT

    static std::unique_ptr<QObject> make(const QString& kind, store::PageContext& page)
    {
        // The kinds named here start loading in their constructors, so the table must be hidden
        // before make() is called.
        if (kind == u"LibraryStore")
            return std::make_unique<store::LibraryStore>(page);
        // 7 is the id of the library inserted by failedLoadEndsWithTheMessage, and the two must
        // agree.
        if (kind == u"WordStore")
            return std::make_unique<store::WordStore>(page, 7);
        if (kind == u"SettingsStore")
            return std::make_unique<store::SettingsStore>(page);
        if (kind == u"ProgressStatistics")
            return std::make_unique<ui::ProgressStatistics>(page, store::systemClock());
        // Reached for LibraryWords, the one kind in the table without a branch of its own.
        auto words = std::make_unique<ui::LibraryWords>(page, 7, u"ru"_s);
        words->reload(); // made from C++, it loads when asked
        return words;
    }

private slots:
    void failedLoadEndsWithTheMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table"); // the table the load reads, taken away meanwhile
        // Called by name through the meta-object, so it must be a slot or an invokable method of
        // the class.
        QTest::addColumn<QByteArray>("reload");
        QTest::newRow("libraries") << u"LibraryStore"_s << u"libraries"_s << QByteArray("refresh");
        QTest::newRow("words") << u"WordStore"_s << u"words"_s << QByteArray("refresh");
        QTest::newRow("settings") << u"SettingsStore"_s << u"settings"_s << QByteArray("refresh");
        QTest::newRow("word table") << u"LibraryWords"_s << u"progress"_s << QByteArray("reload");
        QTest::newRow("progress screen")
            << u"ProgressStatistics"_s << u"daily_activity"_s << QByteArray("refresh");
    }
    void failedLoadEndsWithTheMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QByteArray, reload);
        QTemporaryDir dir;
        StoreFixture fixture(dir.path());
        store::DatabaseBridge& db = fixture.open();
        wait(db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (7, 'Mine', 1)"_s));
        wait(db.execute(u"INSERT INTO words (library_id, word_en, word_ru) VALUES (7, 'cup', 'чашка')"_s));
        // Renaming keeps the rows and allows the table to be restored later, which dropping it
        // would not.
        wait(db.execute(u"ALTER TABLE %1 RENAME TO %1_away"_s.arg(table)));

        const std::unique_ptr<QObject> subject = make(kind, *fixture.page);
        QTRY_VERIFY(!subject->property("loading").toBool());
        const QString error = subject->property("error").toString();
        QVERIFY2(error.contains(u"no such table: "_s + table), qPrintable(error));

        // The cause gone, the next load clears the message.
        wait(db.execute(u"ALTER TABLE %1_away RENAME TO %1"_s.arg(table)));
        // The subject is known only as a QObject, so the signals are named by string instead of by
        // member pointer.
        QSignalSpy loading(subject.get(), SIGNAL(loadingChanged()));
        QSignalSpy errors(subject.get(), SIGNAL(errorChanged()));
        QVERIFY(QMetaObject::invokeMethod(subject.get(), reload.constData()));
        QTRY_COMPARE(loading.count(), 2); // on, then off
        QVERIFY(!subject->property("loading").toBool());
        QCOMPARE(subject->property("error").toString(), QString());
        // The message is cleared in a single change, with no other value in between.
        QCOMPARE(errors.count(), 1);
    }

    // Loads that overlap: `loading` stays on until the last one ends, failed or not, and
    // the error is the latest outcome's.
    void overlappingLoadsEndTogether()
    {
        Owner owner;
        Gate first;
        Gate second;
        QSignalSpy loading(&owner, &Owner::loadingChanged);
        // QCoro tasks start running when they are called, so both coroutines are waiting at their
        // gates before a signal is emitted.
        auto succeeding = store::LoadState::track(owner.state, passAt(first));
        auto failing = store::LoadState::track(owner.state, failAt(second));
        QVERIFY(owner.state.loading());

        emit second.opened();
        QCOMPARE(testing::failureOf(std::move(failing)), u"disk full"_s);
        QVERIFY(owner.state.loading()); // the other load still runs
        QCOMPARE(owner.state.error(), u"disk full"_s);

        emit first.opened();
        QVERIFY(testing::failureOf(std::move(succeeding)).isEmpty());
        QVERIFY(!owner.state.loading());
        // The success came last, so it replaces the message of the load that failed before it.
        QVERIFY(owner.state.error().isEmpty());
        // On with the first load and off with the last. The second start and the first end changed
        // nothing.
        QCOMPARE(loading.count(), 2);
    }

private:
    // The coroutine keeps a reference to the gate, so the gate must outlive the task.
    static QCoro::Task<> passAt(Gate& gate) { co_await qCoro(&gate, &Gate::opened); }
    static QCoro::Task<> failAt(Gate& gate)
    {
        co_await qCoro(&gate, &Gate::opened);
        // The exception is kept in the task and reaches whoever awaits it, here through
        // LoadState::track to failureOf.
        throw store::DatabaseError(u"disk full"_s);
    }
};

QTEST_MAIN(TestStoreFailures)
#include "tst_storefailures.moc"
