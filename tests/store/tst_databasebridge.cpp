/*
 * Runs the database bridge against real SQLite files and, in the last test, the event bus on its
 * own. Bridge calls hand back tasks: wait spins the event loop until one is done and returns its
 * value, while failureOf returns the error text, empty on success. Opening reports nothing
 * directly; a failure shows up in opened() and in the statements sent later. Where a test has a
 * temporary folder, it is declared before the bridge, so the bridge is destroyed first and the
 * folder is removed after it.
 */
#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "storetesting.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo::store;

using mirvo::testing::failureOf;
using mirvo::testing::wait;

namespace {

// How much of a file this process's maps of it hold in memory.
[[maybe_unused]] int residentKiB(const QString& path)
{
    // This file exists on Linux alone; -1 tells a failed read apart from a real total of 0.
    QFile maps(u"/proc/self/smaps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    int total = 0;
    // Set by a map's header line and kept for the attribute lines below it, until the next header.
    // A file may be mapped in several pieces, so their sizes are added up.
    bool inFile = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QByteArray first = line.left(line.indexOf(' '));
        // A header starts with an address range, which has a dash, and an attribute with a name
        // ending in a colon. Matching the end of the line keeps out neighbours such as
        // mirvo.db-wal. From "Rss:    512 kB" the branch below takes 512.
        if (first.contains('-') && !first.contains(':')) // "start-end perms offset dev inode path"
            inFile = line.endsWith(path.toUtf8());
        else if (inFile && line.startsWith("Rss:"))
            total += line.mid(4).trimmed().split(' ').first().toInt();
    }
    return total;
}

} // namespace

class TestDatabaseBridge : public QObject
{
    Q_OBJECT

private slots:
    // SQLite numbers $-style parameters by first appearance in the text, so here $2 gets index 1.
    // Binding the values straight by index would swap them and give "ab" for the last column.
    void parametersBindByNumberNotPosition()
    {
        QTemporaryDir dir;
        DatabaseBridge db;
        db.open(dir.filePath(u"mirvo.db"_s));
        // Waits for the open by itself, so that a failure there is not mistaken for a binding
        // problem.
        QCoro::waitFor(db.opened());

        // $2 appears first in the text; it must still take the second value.
        const Rows rows
            = wait(db.select(u"SELECT $2 AS second, $1 AS first, $2 || $1 AS both"_s, {u"a"_s, u"b"_s}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].columns(), QStringList({u"second"_s, u"first"_s, u"both"_s}));
        QCOMPARE(rows[0][u"second"], QVariant(u"b"_s));
        QCOMPARE(rows[0][u"first"], QVariant(u"a"_s));
        QCOMPARE(rows[0][u"both"], QVariant(u"ba"_s));
    }

    void rowsKeepTypesAndColumnOrder()
    {
        QTemporaryDir dir;
        DatabaseBridge db;
        db.open(dir.filePath(u"mirvo.db"_s));
        wait(db.execute(
            u"CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, z TEXT, a REAL, m INTEGER, n TEXT)"_s));
        // SQLite has no boolean type, so true is read back below as the integer 1. An empty
        // QVariant is stored as NULL.
        const ExecResult first = wait(db.execute(
            u"INSERT INTO t (z, a, m, n) VALUES ($1, $2, $3, $4)"_s, {u"тест"_s, 2.5, true, QVariant()}));
        QCOMPARE(first.rowsAffected, 1);
        QCOMPARE(first.lastInsertId, 1);
        // One statement adds two rows and uses each parameter twice. The id reported is that of
        // the last row, 3, and 1 << 40 shows that integers keep 64 bits.
        const ExecResult second = wait(db.execute(
            u"INSERT INTO t (z, a, m) VALUES ($1, $2, $3), ($1, $2, $3)"_s, {u"x"_s, 1, qint64(1) << 40}));
        QCOMPARE(second.rowsAffected, 2);
        QCOMPARE(second.lastInsertId, 3);

        const Rows rows = wait(db.select(u"SELECT * FROM t ORDER BY id"_s));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].columns(), QStringList({u"id"_s, u"z"_s, u"a"_s, u"m"_s, u"n"_s}));
        QCOMPARE(rows[0][u"id"].typeId(), QMetaType::LongLong);
        QCOMPARE(rows[0][u"z"], QVariant(u"тест"_s));
        QCOMPARE(rows[0][u"a"].typeId(), QMetaType::Double);
        QCOMPARE(rows[0][u"m"], QVariant(qint64(1)));
        // A NULL column is still listed in columns() and answers isNull, but toMap leaves it out,
        // so a lookup in the map can't tell NULL from a missing column.
        QVERIFY(rows[0].isNull(u"n"));
        QVERIFY(!rows[0].toMap().contains(u"n"_s));
        QCOMPARE(rows[1][u"a"], QVariant(1.0)); // REAL column affinity
        QCOMPARE(rows[2][u"m"], QVariant(qint64(1) << 40));
        // Asking for a column the query didn't return gives an invalid QVariant instead of a
        // failure.
        QVERIFY(!rows[0].value(u"missing").isValid());
    }

    void statementsRunInArrivalOrder()
    {
        QTemporaryDir dir;
        DatabaseBridge db;
        db.open(dir.filePath(u"mirvo.db"_s));
        wait(db.execute(u"CREATE TABLE log (n INTEGER)"_s));
        // Started together, awaited afterwards: the worker keeps their order.
        std::vector<QCoro::Task<ExecResult>> pending;
        // The tasks are kept in a vector so that all 50 statements are sent before the first wait;
        // waiting inside this loop would force the order and prove nothing.
        for (int i = 0; i < 50; ++i)
            pending.push_back(db.execute(u"INSERT INTO log VALUES ($1)"_s, {i}));
        for (auto& task : pending)
            wait(std::move(task));
        // Rowids grow with each insert, so sorting by rowid shows the order in which the
        // statements ran, not the order of the numbers.
        const Rows rows
            = wait(db.select(u"SELECT group_concat(n) AS all_n FROM (SELECT n FROM log ORDER BY rowid)"_s));
        QStringList expected;
        for (int i = 0; i < 50; ++i)
            expected << QString::number(i);
        QCOMPARE(rows[0][u"all_n"].toString(), expected.join(u','));
    }

    // A batch runs whole, in order; a failing step ends it with the steps before it
    // committed, and the connection is left outside any transaction.
    void batchKeepsTheStepsBeforeAFailure_data()
    {
        QTest::addColumn<QStringList>("values"); // "x": a step that fails
        // What the batch itself leaves in the table; the 9 added by the later statement is not
        // part of it.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fails");
        QTest::newRow("all run") << QStringList{u"1"_s, u"2"_s, u"3"_s} << u"1,2,3"_s << false;
        QTest::newRow("failure in the middle") << QStringList{u"1"_s, u"x"_s, u"3"_s} << u"1"_s << true;
        QTest::newRow("failure first") << QStringList{u"x"_s, u"2"_s} << QString() << true;
        QTest::newRow("empty batch") << QStringList{} << QString() << false;
    }

    void batchKeepsTheStepsBeforeAFailure()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, stored);
        QFETCH(bool, fails);
        QTemporaryDir dir;
        DatabaseBridge db;
        db.open(dir.filePath(u"mirvo.db"_s));
        wait(db.execute(u"CREATE TABLE log (n INTEGER NOT NULL)"_s));
        QList<DatabaseBridge::Step> steps;
        // The column is NOT NULL, so the empty QVariant made from "x" breaks the constraint when
        // its step runs, while the other values insert normally.
        for (const QString& value : values) {
            steps.append(
                {u"INSERT INTO log VALUES ($1)"_s, {value == u"x"_s ? QVariant() : QVariant(value.toInt())}});
        }
        // A statement sent while the batch runs comes after it, outside its transaction.
        auto batch = db.executeInOrder(steps);
        // Sent before the batch is awaited, or its place in the queue would not be tested. For 1,
        // x, 3 the table ends as "1,9": the 1 is committed, the 3 never runs, and the 9 goes in
        // despite the failure.
        auto after = db.execute(u"INSERT INTO log VALUES (9)"_s);
        const QString failure = failureOf(std::move(batch));
        QCOMPARE(!failure.isEmpty(), fails);
        if (fails)
            QVERIFY2(failure.contains(u"NOT NULL"_s), qPrintable(failure));
        wait(std::move(after));
        const Rows rows
            = wait(db.select(u"SELECT group_concat(n) AS all_n FROM (SELECT n FROM log ORDER BY rowid)"_s));
        QCOMPARE(rows[0][u"all_n"].toString(), stored.isEmpty() ? u"9"_s : stored + u",9"_s);
        wait(db.execute(u"BEGIN"_s)); // fails when a transaction was left open
        wait(db.execute(u"COMMIT"_s));
    }

    void failuresCarrySqliteText()
    {
        QTemporaryDir dir;
        DatabaseBridge db;
        db.open(dir.filePath(u"mirvo.db"_s));
        const QString message = failureOf(db.execute(u"SELEC 1"_s));
        QVERIFY2(message.contains(u"syntax error"_s), qPrintable(message));
    }

    void fileThatIsNotADatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mirvo.db"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content matters: SQLite takes an empty file for a new database, and it is the wrong
        // header that makes it refuse this one.
        const QByteArray junk = QByteArray("this is a note, not a database\n").repeated(200);
        file.write(junk);
        file.close();

        DatabaseBridge db;
        db.open(path);
        const QString message = failureOf(db.opened());
        QVERIFY2(message.contains(u"not a database"_s), qPrintable(message));
        // Later statements fail with the same text and the file stays as it was.
        const QString later = failureOf(db.select(u"SELECT 1"_s));
        QCOMPARE(later, message);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), junk);
    }

    void folderThatDoesNotExist()
    {
        // SQLite creates a missing file but not a missing folder, so the open has to fail with
        // some text; its wording isn't checked.
        DatabaseBridge db;
        db.open(u"/nonexistent-folder/for-sure/mirvo.db"_s);
        QVERIFY(!failureOf(db.opened()).isEmpty());
    }

    // The file's map is made anew: what a large read brought in is no longer held, and
    // reads and writes go on through a map again.
    void releasedMemoryFillsAgainWithUse()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mirvo.db"_s);
        DatabaseBridge db;
        db.open(path);
        wait(db.execute(u"CREATE TABLE w (id INTEGER PRIMARY KEY, text TEXT)"_s));
        // Makes 20,000 rows of 32 characters, 625 KiB of text alone, so a full read brings in more
        // than the 500 KiB tested below.
        wait(db.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
                        " INSERT INTO w (text) SELECT printf('word %08d and some more text', i) FROM n"_s));
        // Summing the lengths makes SQLite visit the text of each row, which pulls the whole table
        // through the map; the result also serves to compare the content before and after.
        const auto total = [&db] {
            return wait(db.select(u"SELECT count(*) AS n, sum(length(text)) AS size FROM w"_s))[0].toMap();
        };
        const QVariantMap before = total();
#ifdef Q_OS_LINUX
        // Shows that the map was filled to begin with; without this, the 0 after the release would
        // mean nothing.
        QVERIFY(residentKiB(path) > 500);
#endif

        db.releaseMemory();
        QCOMPARE(wait(db.select(u"PRAGMA mmap_size"_s))[0][u"mmap_size"].toLongLong(), 256LL * 1024 * 1024);
#ifdef Q_OS_LINUX
        QCOMPARE(residentKiB(path), 0);
#endif
        QCOMPARE(total(), before);
        wait(db.execute(u"INSERT INTO w (text) VALUES ('after')"_s));
        QCOMPARE(total()[u"n"_s].toLongLong(), 20001);
#ifdef Q_OS_LINUX
        // The map is in use again after the release, and not replaced by ordinary file reads.
        QVERIFY(residentKiB(path) > 500);
#endif
    }

    // Both spies are connected before the publish, since a signal reaches just those connected
    // when it is sent. QTRY_COMPARE runs the event loop until the first spy has its signal; the
    // second is served by the same emission, so a plain compare is enough for it.
    void busDeliversToEveryListenerLater()
    {
        EventBus bus;
        QSignalSpy first(&bus, &EventBus::delivered);
        QSignalSpy second(&bus, &EventBus::delivered);
        bus.publish(u"settings-changed"_s, {{u"key"_s, u"overlay_theme"_s}, {u"value"_s, u"glass"_s}});
        QCOMPARE(first.count(), 0); // queued, never re-entrant
        QTRY_COMPARE(first.count(), 1);
        QCOMPARE(second.count(), 1);
        QCOMPARE(first.at(0).at(0).toString(), u"settings-changed"_s);
        QCOMPARE(first.at(0).at(1).toMap().value(u"value"_s).toString(), u"glass"_s);
    }
};

// No display is needed, but the application object is: queued delivery and waiting on tasks both
// run on its event loop.
QTEST_GUILESS_MAIN(TestDatabaseBridge)
#include "tst_databasebridge.moc"
