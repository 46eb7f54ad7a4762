/*
 * Checks how the database file is created, seeded, upgraded, refused and closed, and how the
 * stores and pages behave on top of it. Most tests prepare a file in a temporary directory, open
 * it through a page or initialiseDatabase(), and then read the tables with plain SQL. Where a test
 * needs an earlier start, an inner block opens and closes the file first, so that the second
 * opening sees only what reached the disk. Asynchronous work is either waited for with wait(), or
 * started with settle() when two operations must overlap or a failure has to be inspected as a
 * value.
 */
#include "store/builtindata.h"
#include "store/librarystore.h"
#include "store/schema.h"
#include "store/settingskeys.h"
#include "storetesting.h"

#include <QFile>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace mirvo::store;
using mirvo::testing::failureOf;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

namespace {

// A file that is absent or cannot be opened reads as empty bytes, so callers can use it on a path
// that may not exist yet.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The header's read and write format versions: the journal mode the file was left in.
QByteArray journalBytes(const QByteArray& file)
{
    // Offsets 18 and 19 are one byte each. A file shorter than that gives fewer than two bytes and
    // so matches neither journal mode.
    return file.mid(18, 2);
}

} // namespace

// Each test has its own directory, and the database in it is called mirvo.db. That shared name is
// what lets a test prepare the file with a bare bridge or with SQLite and then open the same file
// through a StoreFixture.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void newFileIsCreatedAndSeeded()
    {
        QTemporaryDir dir;
        StoreFixture store(dir.path(), PageContext::OpenMode::Initialise, nullptr, /*seeded=*/false);
        DatabaseBridge& db = store.open();

        const Rows libraries = wait(db.select(u"SELECT * FROM libraries ORDER BY id"_s));
        // Each row is flattened to id, level, name and is_custom. The level shows up twice in "1
        // A1 A1: Beginner 0" because the name begins with it too.
        QStringList seen;
        for (const Row& row : libraries)
            seen << row[u"id"].toString() + u' ' + row[u"level"].toString() + u' ' + row[u"name"].toString()
                    + u' ' + row[u"is_custom"].toString();
        QCOMPARE(seen,
            QStringList({u"1 A1 A1: Beginner 0"_s, u"2 A2 A2: Elementary 0"_s, u"3 B1 B1: Intermediate 0"_s,
                u"4 B2 B2: Upper Intermediate 0"_s, u"5 C1 C1: Advanced 0"_s, u"6 C2 C2: Proficiency 0"_s}));

        QCOMPARE(store.count(u"SELECT COUNT(*) FROM words"_s), 4400);
        const Rows counts
            = wait(db.select(u"SELECT library_id, COUNT(*) AS n FROM words GROUP BY library_id"_s));
        QStringList perLibrary;
        for (const Row& row : counts)
            perLibrary << row[u"n"].toString();
        // These add up to the total above: 500 + 500 + 700 + 700 + 1000 + 1000 = 4400.
        QCOMPARE(perLibrary, QStringList({u"500"_s, u"500"_s, u"700"_s, u"700"_s, u"1000"_s, u"1000"_s}));

        // The smallest id in a library is its first word, so this checks the order of insertion,
        // and also that Cyrillic and phonetic text comes back unchanged.
        const Rows firsts = wait(db.select(u"SELECT word_en, word_ru, transcription FROM words WHERE id IN "
                                           "(SELECT MIN(id) FROM words GROUP BY library_id) ORDER BY id"_s));
        QStringList first;
        for (const Row& row : firsts)
            first << QStringList{row[u"word_en"].toString(), row[u"word_ru"].toString(),
                row[u"transcription"].toString()}
                         .join(u'|');
        QCOMPARE(first,
            QStringList({u"I|я|/aɪ/"_s, u"airport|аэропорт|/ˈɛrˌpɔːrt/"_s, u"agree|соглашаться|/əˈɡriː/"_s,
                u"investment|инвестиция|/ɪnˈvɛstmənt/"_s, u"analyze|анализировать|/ˈæn.əl.aɪz/"_s,
                u"ephemeral|эфемерный|/ɪˈfɛmərəl/"_s}));

        QCOMPARE(store.count(u"SELECT COUNT(*) FROM settings"_s), 22);
        QCOMPARE(
            wait(db.select(u"SELECT value FROM settings WHERE key = 'seed_version'"_s)).first()[u"value"],
            QVariant(u"6"_s));
        // Names and defaults are held as UTF-16 text and converted for the query. A key missing
        // from the table would give no row to compare.
        for (const SettingEntry& entry : SETTINGS) {
            const Rows row = wait(
                db.select(u"SELECT value FROM settings WHERE key = $1"_s, QString::fromUtf16(entry.name)));
            QCOMPARE(row.first()[u"value"].toString(), QString::fromUtf16(entry.defaultValue));
        }
        QCOMPARE(store.count(u"SELECT COUNT(*) FROM progress"_s), 0);
        QCOMPARE(store.count(u"SELECT COUNT(*) FROM daily_activity"_s), 0);
        // SQLite keeps this switch per connection and not in the file, so it has to be turned on
        // at every open.
        QCOMPARE(store.count(u"PRAGMA foreign_keys"_s), 1);
    }

    // The highest ids are compared, not just the counts: rows deleted and inserted again would
    // have the same count but higher ids, and progress refers to words by id.
    void reopeningChangesNothing()
    {
        QTemporaryDir dir;
        {
            StoreFixture first(dir.path());
            DatabaseBridge& db = first.open();
            // One setting is changed and another removed, to tell the two cases apart: opening
            // must fill in the missing key without resetting the one the user changed.
            wait(db.execute(u"UPDATE settings SET value = 'glass' WHERE key = 'overlay_theme'"_s));
            wait(db.execute(u"DELETE FROM settings WHERE key = 'overlay_radius'"_s)); // deleted by hand
        }
        StoreFixture second(dir.path());
        DatabaseBridge& db = second.open();
        QCOMPARE(second.count(u"SELECT MAX(id) FROM libraries"_s), 6);
        QCOMPARE(second.count(u"SELECT MAX(id) FROM words"_s), 4400);
        QCOMPARE(second.count(u"SELECT COUNT(*) FROM settings"_s), 22);
        QCOMPARE(
            wait(db.select(u"SELECT value FROM settings WHERE key = 'overlay_theme'"_s)).first()[u"value"],
            QVariant(u"glass"_s));
        QCOMPARE(
            wait(db.select(u"SELECT value FROM settings WHERE key = 'overlay_radius'"_s)).first()[u"value"],
            QVariant(u"14"_s)); // back with its default
    }

    // A lower data version replaces the built-in libraries and words, while custom libraries,
    // their progress, the daily activity and the settings stay. New built-in rows get new ids, so
    // the custom rows in between never have to move.
    void olderDataVersionIsReseededAroundCustomData()
    {
        QTemporaryDir dir;
        {
            StoreFixture first(dir.path());
            DatabaseBridge& db = first.open();
            // The six built-in libraries hold ids 1 to 6 and their words 1 to 4400, so this
            // library becomes 7 and its word 4401.
            const qint64 custom
                = wait(db.execute(u"INSERT INTO libraries (name, is_custom) VALUES ('Mine', 1)"_s))
                      .lastInsertId;
            wait(db.execute(
                u"INSERT INTO words (library_id, word_en, word_ru) VALUES ($1, 'kite', 'воздушный змей')"_s,
                custom));
            wait(db.execute(
                u"INSERT INTO progress (word_id, language, repetitions) SELECT id, 'de', 2 FROM words"
                " WHERE library_id = $1"_s,
                custom));
            // This gives all 500 words of library 1 some progress, which has to disappear together
            // with the words it belongs to.
            wait(db.execute(
                u"INSERT INTO progress (word_id, language, repetitions) SELECT id, 'ru', 3 FROM words"
                " WHERE library_id = 1"_s));
            wait(db.execute(u"INSERT INTO daily_activity (date, words_reviewed) VALUES ('2026-01-02', 7)"_s));
            // The current version is 6, so 5 makes the next start treat the built-in data as
            // outdated.
            wait(db.execute(u"UPDATE settings SET value = '5' WHERE key = 'seed_version'"_s));
            wait(db.execute(u"UPDATE settings SET value = 'de' WHERE key = 'target_language'"_s));
        }
        StoreFixture second(dir.path());
        DatabaseBridge& db = second.open();
        // The joins return a row only if the library, its word and the word's progress are still
        // linked by their old ids.
        const Rows custom
            = wait(db.select(u"SELECT l.id, l.name, w.word_en, p.language, p.repetitions FROM libraries l"
                             " JOIN words w ON w.library_id = l.id JOIN progress p ON p.word_id = w.id"
                             " WHERE l.is_custom = 1"_s));
        QCOMPARE(custom.size(), 1);
        QCOMPARE(custom[0][u"id"], QVariant(qint64(7)));
        QCOMPARE(custom[0][u"word_en"], QVariant(u"kite"_s));
        QCOMPARE(custom[0][u"repetitions"], QVariant(qint64(2)));

        QCOMPARE(second.count(u"SELECT MIN(id) FROM libraries WHERE is_custom = 0"_s),
            8); // above every earlier id
        QCOMPARE(second.count(u"SELECT COUNT(*) FROM libraries WHERE is_custom = 0"_s), 6);
        // The custom word holds 4401, so the new built-in words begin at 4402. The total is 4400
        // built-in words plus that one.
        QCOMPARE(second.count(u"SELECT MIN(id) FROM words WHERE library_id >= 8"_s), 4402);
        QCOMPARE(second.count(u"SELECT COUNT(*) FROM words"_s), 4401);
        // Of the 501 progress rows written above, only the one for the custom word is left.
        QCOMPARE(second.count(u"SELECT COUNT(*) FROM progress"_s), 1); // the built-in progress is gone
        QCOMPARE(second.count(u"SELECT words_reviewed FROM daily_activity"_s), 7);
        QCOMPARE(
            wait(db.select(u"SELECT value FROM settings WHERE key = 'target_language'"_s)).first()[u"value"],
            QVariant(u"de"_s));
        QCOMPARE(
            wait(db.select(u"SELECT value FROM settings WHERE key = 'seed_version'"_s)).first()[u"value"],
            QVariant(u"6"_s));
    }

    void interruptedSeedIsRedoneCleanly()
    {
        QTemporaryDir dir;
        {
            // What a start killed half-way through the seed leaves behind: some built-in
            // rows and no version.
            StoreFixture first(dir.path());
            DatabaseBridge& db = first.open();
            // Together the deletions leave libraries 1 to 3 complete, library 4 without words, and
            // libraries 5 and 6 missing. Words go before their libraries, so no word is left
            // pointing at a deleted one.
            wait(db.execute(u"DELETE FROM words WHERE library_id >= 4"_s));
            wait(db.execute(u"DELETE FROM libraries WHERE id >= 5"_s));
            // Without this row the next start cannot take the seed for finished, whatever built-in
            // rows it finds.
            wait(db.execute(u"DELETE FROM settings WHERE key = 'seed_version'"_s));
        }
        StoreFixture second(dir.path());
        second.open();
        QCOMPARE(second.count(u"SELECT COUNT(*) FROM libraries"_s), 6);
        QCOMPARE(second.count(u"SELECT COUNT(*) FROM words"_s), 4400);
        // Library 1 was still complete, so adding a second seed on top of it would have produced
        // this word twice.
        QCOMPARE(second.count(u"SELECT COUNT(*) FROM words WHERE word_en = 'I'"_s), 1);
    }

    // A progress table from before the language column cannot say which language a row belongs to.
    // The table is replaced and its rows are dropped, while daily_activity, which has no such
    // column, keeps its data.
    void progressWithoutLanguageIsReplaced()
    {
        QTemporaryDir dir;
        {
            DatabaseBridge db;
            // Opening the bridge directly creates no tables, so the old layout can be built by
            // hand before a page sees the file.
            db.open(dir.filePath(u"mirvo.db"_s));
            wait(db.execute(
                u"CREATE TABLE progress (id INTEGER PRIMARY KEY, word_id INTEGER, repetitions INTEGER)"_s));
            wait(db.execute(u"INSERT INTO progress (word_id, repetitions) VALUES (1, 5)"_s));
            wait(db.execute(
                u"CREATE TABLE daily_activity (date TEXT PRIMARY KEY, words_reviewed INTEGER DEFAULT 0,"
                " words_learned INTEGER DEFAULT 0)"_s));
            wait(db.execute(u"INSERT INTO daily_activity VALUES ('2025-12-01', 3, 1)"_s));
        }
        StoreFixture store(dir.path());
        DatabaseBridge& db = store.open();
        QCOMPARE(store.count(u"SELECT COUNT(*) FROM progress"_s), 0);
        QStringList columns;
        // table_info returns one row for each column, with the column's name under "name".
        for (const Row& row : wait(db.select(u"PRAGMA table_info(progress)"_s)))
            columns << row[u"name"].toString();
        QVERIFY(columns.contains(u"language"_s));
        QCOMPARE(store.count(u"SELECT words_reviewed FROM daily_activity WHERE date = '2025-12-01'"_s), 3);
    }

    // A start that fails half-way through the seed (killed, disk full) leaves nothing of
    // it; the next start seeds the whole thing with the first ids.
    void seedingIsAllOrNothing()
    {
        QTemporaryDir dir;
        {
            DatabaseBridge db;
            db.open(dir.filePath(u"mirvo.db"_s));
            // The words table has to exist beforehand because a trigger can only be attached to an
            // existing table. The seed then fills this one.
            wait(db.execute(
                u"CREATE TABLE words (id INTEGER PRIMARY KEY AUTOINCREMENT, library_id INTEGER NOT NULL,"
                " word_en TEXT NOT NULL, word_ru TEXT NOT NULL, transcription TEXT,"
                " created_at TEXT DEFAULT (datetime('now')))"_s));
            // "agree" is the first word of the third library, so the insert fails when the 1000
            // words of the first two libraries are already in.
            wait(db.execute(u"CREATE TRIGGER stop BEFORE INSERT ON words WHEN NEW.word_en = 'agree'"
                            " BEGIN SELECT RAISE(ABORT, 'interrupted'); END"_s));
            // RAISE(ABORT) by itself undoes only the statement that hit it. That nothing at all
            // remains below shows the earlier statements were in the same transaction and were
            // rolled back with it.
            QCOMPARE(failureOf(initialiseDatabase(db)), u"interrupted (code 19)"_s);
            // The tables are gone as well as the rows, so creating the schema belongs to that
            // transaction too.
            QCOMPARE(wait(db.select(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name IN"
                                    " ('libraries', 'settings')"_s))
                         .size(),
                0);
            QCOMPARE(wait(db.select(u"SELECT id FROM words"_s)).size(), 0);
            wait(db.execute(u"DROP TRIGGER stop"_s));
        }
        StoreFixture store(dir.path(), PageContext::OpenMode::Initialise, nullptr, /*seeded=*/false);
        store.open();
        // Ids beginning at 1 show that the failed attempt used none up: the counters were rolled
        // back along with the rows. The inner query sorts first so that the joined text is in
        // order.
        const Rows ids = wait(
            store.db.select(u"SELECT group_concat(id) AS ids FROM (SELECT id FROM libraries ORDER BY id)"_s));
        QCOMPARE(ids.first()[u"ids"].toString(), u"1,2,3,4,5,6"_s);
        QCOMPARE(store.count(u"SELECT COUNT(*) FROM words"_s), 4400);
    }

    // Two processes starting at once on a new file: one seeds, the other finds it done.
    void concurrentStartsSeedOnce()
    {
        QTemporaryDir dir;
        // Two bridges on one path stand in for the two processes, each with its own connection to
        // the file.
        DatabaseBridge first;
        DatabaseBridge second;
        first.open(dir.filePath(u"mirvo.db"_s));
        second.open(dir.filePath(u"mirvo.db"_s));
        // Both are started before either is waited for, so they compete for the file. settle()
        // hands a failure back in error instead of throwing it.
        auto a = mirvo::testing::settle(initialiseDatabase(first));
        auto b = mirvo::testing::settle(initialiseDatabase(second));
        QCOMPARE(QCoro::waitFor(std::move(a)).error, std::nullopt);
        QCOMPARE(QCoro::waitFor(std::move(b)).error, std::nullopt);
        const Rows counts = wait(first.select(u"SELECT (SELECT COUNT(*) FROM libraries) AS libraries,"
                                              " (SELECT MAX(id) FROM libraries) AS last,"
                                              " (SELECT COUNT(*) FROM words) AS words"_s));
        QCOMPARE(counts.first()[u"libraries"].toLongLong(), 6);
        // The count alone would also be 6 if the second start had replaced the first one's data.
        // The highest id rules that out, since new rows would have gone past 6.
        QCOMPARE(counts.first()[u"last"].toLongLong(), 6);
        QCOMPARE(counts.first()[u"words"].toLongLong(), 4400);
    }

    // A file a newer build seeded keeps its built-in data and learning record.
    void newerDataVersionIsKept()
    {
        QTemporaryDir dir;
        {
            StoreFixture first(dir.path());
            DatabaseBridge& db = first.open();
            // 7 is above the current 6. Reseeding whenever the version merely differs would
            // overwrite this file, so only a lower version may trigger it.
            wait(db.execute(u"UPDATE settings SET value = '7' WHERE key = 'seed_version'"_s));
            wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions) VALUES (1, 'ru', 4)"_s));
            // A changed built-in word serves as the marker: a reseed would bring the original
            // translation back.
            wait(db.execute(u"UPDATE words SET word_ru = 'newer' WHERE id = 2"_s));
        }
        StoreFixture again(dir.path());
        again.open();
        QCOMPARE(again.count(u"SELECT repetitions FROM progress WHERE word_id = 1"_s), 4);
        QCOMPARE(
            wait(again.db.select(u"SELECT word_ru FROM words WHERE id = 2"_s)).first()[u"word_ru"].toString(),
            u"newer"_s);
        // The version must not be set back to 6 either, or the newer build would later take its
        // own data for outdated.
        QCOMPARE(wait(again.db.select(u"SELECT value FROM settings WHERE key = 'seed_version'"_s))
                     .first()[u"value"]
                     .toString(),
            u"7"_s);
    }

    // Our files carry our application id; a database of another program is refused as it is,
    // down to its journal mode (header bytes 18 and 19: 1 for a rollback journal, 2 for a
    // write-ahead log). The files are made with SQLite directly, as another program would.
    void ownershipOfTheFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("refused");
        // The id is compared only for files that are accepted, so the 0 in the refused rows is
        // just a filler.
        QTest::addColumn<qint64>("applicationId");
        QTest::newRow("tables of another program")
            << u"CREATE TABLE notes (id INTEGER, body TEXT)"_s << true << qint64(0);
        // This file has an id but no tables, so the id alone must be enough to refuse it. The next
        // row shows that familiar table names do not outweigh a foreign id.
        QTest::newRow("another program's id") << u"PRAGMA application_id = 1234"_s << true << qint64(0);
        QTest::newRow("another program's id, tables named like ours")
            << u"PRAGMA application_id = 1234; CREATE TABLE settings (key TEXT, value TEXT)"_s << true
            << qint64(0);
        // An older file is accepted by its tables and keeps the id 0. Only files that start out
        // empty or absent are given APPLICATION_ID.
        QTest::newRow("our tables, no id (an older build)")
            << u"CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"_s << false << qint64(0);
        QTest::newRow("empty file") << u"SELECT 1"_s << false << APPLICATION_ID;
        QTest::newRow("no file") << QString() << false << APPLICATION_ID;
    }

    void ownershipOfTheFile()
    {
        QFETCH(QString, setup);
        QFETCH(bool, refused);
        QFETCH(qint64, applicationId);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mirvo.db"_s);
        // An empty setup means that no file is made at all, which is the "no file" row.
        if (!setup.isEmpty()) {
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, setup.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(other);
        }
        const QByteArray before = fileBytes(path);
        // The file must start with a rollback journal, or finding the same bytes afterwards would
        // not prove that the mode was left alone.
        if (refused)
            QCOMPARE(journalBytes(before), QByteArray("\x01\x01"));

        QString error;
        // No row expects -1, so the value cannot match by accident if the id was never read.
        qint64 storedId = -1;
        {
            // The block closes the database before the file is read again. While it is open,
            // changes may still sit in the log and the bytes on disk would not be final.
            StoreFixture store(dir.path(), PageContext::OpenMode::Initialise, nullptr, /*seeded=*/false);
            // openDatabase() is called directly so that its failure can be read as text. An empty
            // text means that it succeeded.
            error = failureOf(store.page->openDatabase());
            if (error.isEmpty())
                storedId = store.count(u"PRAGMA application_id"_s);
        }
        if (refused) {
            QCOMPARE(error, path + u" belongs to another program and was left as it is"_s);
            QCOMPARE(fileBytes(path), before);
            // A log file next to the database would mean it had been switched to write-ahead mode,
            // even for a moment that left the main file unchanged.
            QVERIFY(!QFile::exists(path + u"-wal"_s));
        } else {
            QCOMPARE(error, QString());
            QCOMPARE(storedId, applicationId);
            // Accepted files all end up in write-ahead mode, including the older one that keeps
            // its id of 0.
            QCOMPARE(journalBytes(fileBytes(path)), QByteArray("\x02\x02"));
        }
    }

    // Readers never wait for the writer, and quitting folds the log back into the file.
    void writeAheadLogIsCheckpointedOnClose()
    {
        QTemporaryDir dir;
        {
            StoreFixture store(dir.path());
            store.open();
            QCOMPARE(wait(store.db.select(u"PRAGMA journal_mode"_s)).first().values().first().toString(),
                u"wal"_s);
            // The log sits beside the database while it is open. SQLite removes it when the last
            // connection closes cleanly, after copying its contents back, so its absence below
            // shows that the close was complete.
            QVERIFY(QFile::exists(dir.filePath(u"mirvo.db-wal"_s)));
        }
        QVERIFY(!QFile::exists(dir.filePath(u"mirvo.db-wal"_s)));
    }

    // A rating or a setting that returned is on the disk, not only in the log.
    void everyCommitIsSynced()
    {
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        store.open();
        // In write-ahead mode FULL syncs the log at each commit, whereas NORMAL leaves that to the
        // checkpoints, and a power cut could then lose the latest commits.
        QCOMPARE(store.count(u"PRAGMA synchronous"_s), 2); // FULL
    }

    // A store that goes away while its write runs: the write lands, nothing touches it.
    void storeGoneWhileWriting()
    {
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        store.open();
        // The stores are on the heap so that they can be deleted in the middle of the test, while
        // their page and database live on.
        auto* words = new WordStore(*store.page, 1);
        auto* libraries = new LibraryStore(*store.page);
        // The initial loads have to finish first, so that the two writes are the only work in
        // progress when the stores go away.
        QTRY_VERIFY(!words->loading() && !libraries->loading());
        auto added = mirvo::testing::settle(words->addWordAsync(u"later"_s, u"позже"_s, QString()));
        auto created = mirvo::testing::settle(libraries->createLibraryAsync(u"Mine"_s));
        // Nothing runs the event loop between starting the writes and these deletes, so each
        // operation has to finish after its own store is gone.
        delete words;
        delete libraries;
        QCOMPARE(QCoro::waitFor(std::move(added)).error, std::nullopt);
        QCOMPARE(QCoro::waitFor(std::move(created)).error, std::nullopt);
        QCOMPARE(store.count(u"SELECT COUNT(*) FROM words WHERE word_en = 'later' AND library_id = 1"_s), 1);
        QCOMPARE(store.count(u"SELECT COUNT(*) FROM libraries WHERE name = 'Mine'"_s), 1);
    }

    // Follows custom libraries and words from creation to deletion, checking both the lists the
    // stores expose and the rows in the tables. The steps build on each other, so the expected
    // counts depend on their order.
    void librariesAndWords()
    {
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        DatabaseBridge& db = store.open();
        LibraryStore libraries(*store.page);
        QTRY_VERIFY(!libraries.loading());
        QCOMPARE(libraries.libraries().size(), 6);

        const qint64 created = wait(libraries.createLibraryAsync(u"Travel"_s));
        wait(libraries.createLibraryAsync(u"Kitchen"_s));
        QCOMPARE(libraries.libraries().size(), 8);
        // Index 6 is the first entry after the six built-in libraries. Travel was created before
        // Kitchen, so custom libraries are listed in order of creation and not by name.
        const QVariantMap travel = libraries.libraries().at(6).toMap();
        QCOMPARE(travel[u"name"_s], QVariant(u"Travel"_s));
        QCOMPARE(travel[u"is_custom"_s], QVariant(qint64(1)));
        QVERIFY(!travel.contains(u"level"_s)); // NULL reads as absent
        const qint64 travelId = travel[u"id"_s].toLongLong();
        QCOMPARE(created, travelId);

        WordStore words(*store.page, travelId);
        QTRY_VERIFY(!words.loading());
        wait(words.addWordAsync(u"suitcase"_s, u"чемодан"_s, QString()));
        wait(words.addWordAsync(u"ticket"_s, u"билет"_s, u"/ˈtɪkɪt/"_s));
        QCOMPARE(words.wordCount(), 2);
        // A null QString for the transcription is stored as NULL.
        QCOMPARE(
            store.count(u"SELECT COUNT(*) FROM words WHERE word_en = 'suitcase' AND transcription IS NULL"_s),
            1);
        // Both words get a progress row, so deleting one word must leave exactly one row and
        // deleting the library must leave none.
        wait(db.execute(
            u"INSERT INTO progress (word_id, language) SELECT id, 'ru' FROM words WHERE library_id = $1"_s,
            travelId));

        wait(words.deleteWordAsync(words.words().first().toMap()[u"id"_s].toLongLong()));
        QCOMPARE(words.wordCount(), 1);
        QCOMPARE(store.count(u"SELECT COUNT(*) FROM progress"_s), 1); // the word's progress went with it

        // The call for a built-in library completes without an error and changes nothing. Of the
        // eight libraries only Travel goes, which leaves seven.
        wait(libraries.deleteLibraryAsync(1)); // built-in: never deleted
        wait(libraries.deleteLibraryAsync(travelId));
        QCOMPARE(libraries.libraries().size(), 7);
        QCOMPARE(store.count(u"SELECT COUNT(*) FROM words WHERE library_id = 1"_s), 500);
        QCOMPARE(
            store.count(u"SELECT COUNT(*) FROM words WHERE library_id = "_s + QString::number(travelId)), 0);
        QCOMPARE(store.count(u"SELECT COUNT(*) FROM progress"_s), 0);

        // A store without a library can still be used: it loads an empty list, and adding a word
        // completes without an error and writes nothing.
        WordStore none(*store.page, std::nullopt);
        QTRY_VERIFY(!none.loading());
        wait(none.addWordAsync(u"x"_s, u"y"_s, QString()));
        QCOMPARE(none.wordCount(), 0);
        QCOMPARE(store.count(u"SELECT COUNT(*) FROM words WHERE word_en = 'x'"_s), 0);
    }

    void handleRequestsShareOneOpen()
    {
        // The cost of one open, measured on a separate file.
        QTemporaryDir reference;
        StoreFixture single(reference.path());
        single.open();
        const quint64 oneOpen = single.db.statementCount();

        QTemporaryDir dir;
        StoreFixture store(dir.path());
        // The second request is made before the first is waited for, so it has to join the opening
        // in progress and not begin another.
        auto first = store.page->openDatabase();
        auto second = store.page->openDatabase();
        DatabaseBridge* a = wait(std::move(first));
        DatabaseBridge* b = wait(std::move(second));
        QCOMPARE(a, b);
        // The same number of statements as for a single open shows that the second request ran
        // none of its own. The open() below checks the same for a request made after the work is
        // done.
        QCOMPARE(store.db.statementCount(), oneOpen);
        store.open();
        QCOMPARE(store.db.statementCount(), oneOpen);
    }

    void failedOpenIsRemembered()
    {
        QTemporaryDir dir;
        QFile junk(dir.filePath(u"mirvo.db"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // These bytes have no SQLite header, so the file cannot be read as a database.
        junk.write(QByteArray(8192, 'z'));
        junk.close();

        StoreFixture store(dir.path());
        const QString first = failureOf(store.page->openDatabase());
        QVERIFY2(first.contains(u"not a database"_s), qPrintable(first));
        // A second request gives the same text as the first, so a later caller learns the original
        // reason.
        QCOMPARE(failureOf(store.page->openDatabase()), first);
        QVERIFY(junk.open(QIODevice::ReadOnly));
        // The failed open must not have repaired, emptied or replaced the file, since its contents
        // may matter to someone.
        QCOMPARE(junk.readAll(), QByteArray(8192, 'z'));
    }

    void lockedFileFailsWithAClearText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mirvo.db"_s);
        {
            // The file is fully set up first, so that the lock is the only thing that can make the
            // later open fail.
            StoreFixture first(dir.path());
            first.open();
        }
        // Another program holds the file for the whole open (the bridge waits 5 s for it).
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

        StoreFixture store(dir.path());
        const QString error = failureOf(store.page->openDatabase());
        // Code 5 is SQLite's busy error. The path and the plain explanation are added after
        // SQLite's own text.
        QCOMPARE(error, u"database is locked (code 5): "_s + path + u" is locked by another program"_s);

        // The lock has to be released before the next fixture opens the file. A new fixture is
        // used because the earlier page has already failed to open.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        StoreFixture later(dir.path()); // nothing was damaged
        later.open();
        QCOMPARE(later.count(u"SELECT COUNT(*) FROM words"_s), 4400);
    }

    // The overlay page never makes the schema: it waits until the main page has made it
    // (or failed to), then only turns foreign keys on.
    void overlayPageWaitsForTheMainPage()
    {
        QTemporaryDir dir;
        DatabaseBridge db;
        EventBus bus;
        db.open(dir.filePath(u"mirvo.db"_s));
        // Both pages are given the same bridge and bus. The overlay asks first, which is the order
        // in which it has to wait.
        PageContext overlay(u"overlay"_s, PageContext::OpenMode::ReadOnly, {db, bus, {}, dir.path()});
        auto opened = mirvo::testing::settle(overlay.openDatabase());
        // The event loop runs during this pause, so an overlay that did not wait would have had
        // time to finish or to create tables.
        QTest::qWait(300);
        QVERIFY(!opened.isReady());
        QCOMPARE(wait(db.select(u"SELECT COUNT(*) AS n FROM sqlite_master"_s)).first()[u"n"].toInt(), 0);

        PageContext main(u"main"_s, PageContext::OpenMode::Initialise, {db, bus, {}, dir.path()});
        wait(main.openDatabase());
        QTRY_VERIFY(opened.isReady());
        QVERIFY(!QCoro::waitFor(std::move(opened)).error);
        QCOMPARE(wait(db.select(u"PRAGMA foreign_keys"_s)).first().values().first().toInt(), 1);
        QCOMPARE(wait(db.select(u"SELECT COUNT(*) AS n FROM words"_s)).first()[u"n"].toInt(), 4400);
    }

    // The waiting overlay must end with the main page's error. Otherwise it would wait for good on
    // a schema that will never be made.
    void overlayPageSharesTheMainPagesFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"mirvo.db"_s);
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        DatabaseBridge db;
        EventBus bus;
        db.open(path);
        PageContext overlay(u"overlay"_s, PageContext::OpenMode::ReadOnly, {db, bus, {}, dir.path()});
        // The overlay is already waiting when the main page fails, so the failure has to be passed
        // on to it.
        auto opened = mirvo::testing::settle(overlay.openDatabase());
        PageContext main(u"main"_s, PageContext::OpenMode::Initialise, {db, bus, {}, dir.path()});
        const QString failure = failureOf(main.openDatabase());
        QVERIFY(failure.contains(u"is not a database file"_s));
        QTRY_VERIFY(opened.isReady());
        // If the overlay had opened after all, error would hold nothing and become an empty text,
        // which cannot equal the main page's message.
        QCOMPARE(QCoro::waitFor(std::move(opened)).error.value_or(QString()), failure);
    }

    void seedUsesSlicesOfFifty()
    {
        QTemporaryDir dir;
        DatabaseBridge db;
        db.open(dir.filePath(u"mirvo.db"_s));
        // The tables are made by hand because seedBuiltinLibraries() is called without the rest of
        // the setup, which keeps other statements out of the count.
        wait(db.execute(
            u"CREATE TABLE libraries (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, level TEXT,"
            " is_custom INTEGER DEFAULT 0)"_s));
        wait(db.execute(
            u"CREATE TABLE words (id INTEGER PRIMARY KEY AUTOINCREMENT, library_id INTEGER NOT NULL,"
            " word_en TEXT NOT NULL, word_ru TEXT NOT NULL, transcription TEXT)"_s));
        const quint64 before = db.statementCount();
        wait(seedBuiltinLibraries(db, builtinLibraries()));
        // One statement for each of the six libraries, and one for every 50 words: 10 + 10 + 14 +
        // 14 + 20 + 20 = 88. No library leaves a partly filled slice.
        QCOMPARE(db.statementCount() - before, quint64(6 + 88));
        // Id 51 is the first row of the second slice and index 50 in the list, so this checks that
        // no word is skipped or repeated where two slices meet.
        QCOMPARE(wait(db.select(u"SELECT word_en FROM words WHERE id = 51"_s)).first()[u"word_en"].toString(),
            builtinLibraries().at(0).words.at(50).en);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
