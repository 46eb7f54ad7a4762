/*
 * Checks the JSON export and import of progress, daily activity and settings against temporary
 * databases, from the file name up to size limits and message timing. Tests that need data build
 * their own Store, which opens a seeded database in a temporary folder, add rows by SQL, run the
 * backup service on a file and then compare its message and the table contents. Asynchronous calls
 * go through wait(), so a test's steps run strictly in order. Two tests go on to run a
 * PracticeStore over the imported rows, since an import can leave rows that practice itself would
 * not write.
 */
#include "learning/practicestore.h"
#include "main/settings/backup/backupservice.h"
#include "main/statistics/progressstatistics.h"
#include "storetesting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace mirvo;
using namespace mirvo::ui;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

namespace {

// The 42 ms show whether the fraction in exported_at is padded to three digits, as ".042Z".
const QDateTime exportMoment(QDate(2025, 1, 31), QTime(22, 15, 0, 42), Qt::UTC);

// Every row of a table as text, in key order, to compare databases.
QStringList dump(store::DatabaseBridge& db, const QString& table, const QString& order)
{
    QStringList lines;
    // A table name and an ORDER BY column cannot be bound as SQL parameters, so they are pasted
    // into the text; callers pass fixed names only.
    for (const store::Row& row : wait(db.select(u"SELECT * FROM %1 ORDER BY %2"_s.arg(table, order)))) {
        QStringList values;
        // NULL gets a word of its own so that it differs from an empty text in the comparison.
        for (const QVariant& value : row.values())
            values.append(value.isValid() ? value.toString() : u"NULL"_s);
        // A progress row reads like "10|5|ru|NULL|…"; rejectedHalfWay() relies on this column
        // order when it matches the start of a row.
        lines.append(values.join(u'|'));
    }
    return lines;
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot it is
// named after. The class has no data members, so no database state passes from one test to the
// next.
class TestBackup : public QObject
{
    Q_OBJECT

    // A seeded store with a backup service on it, and the first words' ids.
    struct Store
    {
        // Must stay the first member: store takes its path on construction, and destruction in
        // reverse order removes the folder only after the service and the database are gone.
        QTemporaryDir dir;
        StoreFixture store{dir.path()};
        // Initialised before the constructor body calls store.open(), so the fixture's page has to
        // exist already while the database is still closed.
        BackupService backup{*store.page};
        // Ascending ids. Tests index 0 to 2 directly, so the seed must hold at least three words.
        QList<qint64> words;

        Store()
        {
            // Has to come before the query, which reads the seeded words.
            store.open();
            for (const mirvo::store::Row& row :
                wait(store.db.select(u"SELECT id FROM words ORDER BY id LIMIT 3"_s)))
                words.append(row[u"id"].toLongLong());
            // A fixed clock keeps the service's output independent of the day the test runs.
            backup.setClock([] { return exportMoment; });
        }

        // The learning values are constants that exportText() expects literally. Leaving out
        // lastReview binds an invalid QVariant, which is stored as NULL.
        void addProgress(qint64 id, qint64 word, const QString& language, const QVariant& lastReview = {})
        {
            wait(store.db.execute(
                u"INSERT INTO progress (id, word_id, language, ease_factor, interval, repetitions,"
                u" next_review, last_review) VALUES ($1, $2, $3, 2.6, 3, 2,"
                u" '2025-02-03 22:15:00', $4)"_s,
                QVariantList{id, word, language, lastReview}));
        }
        void addDay(const QString& date, int reviewed, int learned)
        {
            wait(store.db.execute(
                u"INSERT INTO daily_activity (date, words_reviewed, words_learned) VALUES ($1, $2, $3)"_s,
                date, reviewed, learned));
        }
        QString write(const QByteArray& text)
        {
            // Every call overwrites the same in.json, so a Store holds one input text at a time.
            const QString path = dir.filePath(u"in.json"_s);
            // The local QFile flushes and closes when the function returns, so the content is
            // complete on disk before importAsync() opens the path.
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(text);
            return path;
        }
        // Imports the text; gives the message shown.
        QString import(const QByteArray& text)
        {
            // The message is read right after the import ends, because it is cleared again once
            // its display time is over.
            wait(backup.importAsync(write(text)));
            return backup.messageText();
        }
        QStringList progress() { return dump(store.db, u"progress"_s, u"id"_s); }
        QStringList daily() { return dump(store.db, u"daily_activity"_s, u"date"_s); }
        QStringList settings() { return dump(store.db, u"settings"_s, u"key"_s); }
    };

private slots:
    void fileName_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("name");
        QTest::newRow("utc") << exportMoment << u"mirvo-backup-2025-01-31.json"_s;
        // 00:30 on 1 February at UTC+3 is 21:30 on 31 January in UTC: the name carries the UTC
        // date, not the local one.
        QTest::newRow("after local midnight east of Greenwich") << QDateTime(QDate(2025, 2, 1), QTime(0, 30),
            Qt::OffsetFromUTC, 3 * 3600) << u"mirvo-backup-2025-01-31.json"_s;
        // 23:30 on 31 December at UTC-5 is 04:30 on 1 January 2025 in UTC, so even the year
        // differs from the local date.
        QTest::newRow("before local midnight west of it") << QDateTime(QDate(2024, 12, 31), QTime(23, 30),
            Qt::OffsetFromUTC, -5 * 3600) << u"mirvo-backup-2025-01-01.json"_s;
    }

    void fileName()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, name);
        QCOMPARE(backupFileName(now), name);
    }

    // Members in order, two-space indentation, values as the database holds them; the
    // secrets and the account e-mail left out, every other setting there.
    void exportText()
    {
        Store s;
        s.addProgress(7, s.words[0], u"de"_s);
        s.addDay(u"2025-01-31"_s, 12, 3);
        // Recognisable values let a leak show up by key or by value. UPDATE changes existing rows
        // only, so the seed must contain these keys. speak_hotkey is the counter-example that has
        // to be exported.
        for (const char16_t* key : {u"auth_token", u"auth_email", u"openrouter_api_key", u"speak_hotkey"})
            wait(s.store.db.execute(u"UPDATE settings SET value = $1 WHERE key = $2"_s,
                u"value-of-"_s + QString::fromUtf16(key), QString::fromUtf16(key)));

        const QByteArray text = wait(backupText(s.store.db, exportMoment));
        // Compared byte for byte, because parsing the JSON would lose member order and
        // indentation. It stops inside the first settings key, so the test does not depend on
        // which setting comes first.
        const QByteArray head = u"{\n"
                                u"  \"version\": 1,\n"
                                u"  \"exported_at\": \"2025-01-31T22:15:00.042Z\",\n"
                                u"  \"progress\": [\n"
                                u"    {\n"
                                u"      \"id\": 7,\n"
                                u"      \"word_id\": %1,\n"
                                u"      \"language\": \"de\",\n"
                                u"      \"ease_factor\": 2.6,\n"
                                u"      \"interval\": 3,\n"
                                u"      \"repetitions\": 2,\n"
                                u"      \"next_review\": \"2025-02-03 22:15:00\",\n"
                                u"      \"last_review\": null\n"
                                u"    }\n"
                                u"  ],\n"
                                u"  \"daily_activity\": [\n"
                                u"    {\n"
                                u"      \"date\": \"2025-01-31\",\n"
                                u"      \"words_reviewed\": 12,\n"
                                u"      \"words_learned\": 3\n"
                                u"    }\n"
                                u"  ],\n"
                                u"  \"settings\": [\n"
                                u"    {\n"
                                u"      \"key\": \""_s.arg(s.words[0])
                                    .toUtf8();
        QCOMPARE(text.left(head.size()), head);
        // The text ends at the closing brace, without a final newline.
        QVERIFY(text.endsWith("\n  ]\n}"));

        QVERIFY(!text.contains("auth_token") && !text.contains("auth_email"));
        // "value-of-auth" is the common start of both account values, so it also catches one
        // written under a different key.
        QVERIFY(!text.contains("openrouter_api_key") && !text.contains("value-of-auth"));
        QStringList keys;
        // The settings are parsed rather than matched as text, so their order does not matter.
        for (const QJsonValue& row : QJsonDocument::fromJson(text).object().value(u"settings"_s).toArray())
            keys.append(row[u"key"_s].toString() + u'=' + row[u"value"_s].toString());
        QVERIFY(keys.contains(u"speak_hotkey=value-of-speak_hotkey"_s));
        QVERIFY(keys.contains(u"target_language=ru"_s));
        QVERIFY(keys.contains(u"speech_voice=online"_s));
        // Exactly the three withheld keys may be absent; this catches any further setting being
        // dropped.
        QCOMPARE(keys.size(), s.settings().size() - 3);
    }

    // Export, then import into another store and into the same one: the rows come back as
    // they were, and a second import changes nothing.
    void roundTrip()
    {
        Store from;
        // One row with a last_review and one without, so that both a text and a NULL make the
        // trip.
        from.addProgress(5, from.words[0], u"ru"_s, u"2025-01-30 10:00:00"_s);
        from.addProgress(9, from.words[1], u"de"_s);
        from.addDay(u"2025-01-30"_s, 4, 1);
        from.addDay(u"2025-01-31"_s, 12, 3);
        const QString path = from.dir.filePath(u"mirvo-backup.json"_s);
        wait(from.backup.exportAsync(path));
        QCOMPARE(from.backup.messageKind(), u"success"_s);
        QCOMPARE(from.backup.messageText(), u"Backup exported"_s);

        Store into;
        // Id 1 and the third word clash with neither imported row (ids 5 and 9, first and second
        // word). Being the lowest id, it also comes first in the dump, which is why kept +
        // from.progress() below is in the right order.
        into.addProgress(1, into.words[2], u"ru"_s); // not in the file: stays
        // Makes this store's settings differ from those in the file; if the import wrote settings,
        // the comparison with settingsBefore would fail.
        wait(into.store.db.execute(u"UPDATE settings SET value = 'de' WHERE key = 'target_language'"_s));
        const QStringList settingsBefore = into.settings();
        const QStringList kept = into.progress();
        // In the second round every imported row already exists with the same id and pair, so each
        // replaces itself.
        for (int round = 0; round < 2; ++round) {
            wait(into.backup.importAsync(path));
            QCOMPARE(into.backup.messageKind(), u"success"_s);
            // Two progress rows; the two daily rows are imported too but not counted.
            QCOMPARE(into.backup.messageText(), u"Imported 2 records"_s);
            QCOMPARE(into.progress(), kept + from.progress());
            QCOMPARE(into.daily(), from.daily());
            QCOMPARE(into.settings(), settingsBefore);
        }
    }

    // INSERT OR REPLACE drops the rows with the element's id or its (word, language).
    void replaces_data()
    {
        QTest::addColumn<QString>("element"); // {w1}, {w2}: the first two words
        QTest::addColumn<QStringList>("rows"); // id|word|language after the import
        // replaces() starts from 1|w1|ru and 2|w2|ru. Here the pair (w1, ru) pushes out row 1
        // although the ids differ.
        QTest::newRow("same pair, other id") << u"{\"id\": 3, \"word_id\": {w1}, \"language\": \"ru\"}"_s
                                             << QStringList{u"2|w2|ru"_s, u"3|w1|ru"_s};
        // Clashes twice, with row 2 by id and with row 1 by pair, so one element removes both rows
        // and a single row is left.
        QTest::newRow("same pair, id of another row")
            << u"{\"id\": 2, \"word_id\": {w1}, \"language\": \"ru\"}"_s << QStringList{u"2|w1|ru"_s};
        // The missing language becomes ru before the clash is decided: row 1 goes by id and row 2
        // by the pair (w2, ru).
        QTest::newRow("no language: ru") << u"{\"id\": 1, \"word_id\": {w2}}"_s << QStringList{u"1|w2|ru"_s};
        // If the empty text were stored as it is, the pair would not clash and row 1 would
        // survive.
        QTest::newRow("empty language: ru") << u"{\"id\": 4, \"word_id\": {w1}, \"language\": \"\"}"_s
                                            << QStringList{u"2|w2|ru"_s, u"4|w1|ru"_s};
        QTest::newRow("other language added") << u"{\"id\": 4, \"word_id\": {w1}, \"language\": \"de\"}"_s
                                              << QStringList{u"1|w1|ru"_s, u"2|w2|ru"_s, u"4|w1|de"_s};
    }

    void replaces()
    {
        QFETCH(QString, element);
        QFETCH(QStringList, rows);
        Store s;
        s.addProgress(1, s.words[0], u"ru"_s);
        s.addProgress(2, s.words[1], u"ru"_s);
        // replace() edits in place, so the placeholders are filled in on a copy of the element.
        const QString text = u"{\"version\": 1, \"progress\": [%1]}"_s.arg(
            QString(element)
                .replace(u"{w1}"_s, QString::number(s.words[0]))
                .replace(u"{w2}"_s, QString::number(s.words[1])));
        QCOMPARE(s.import(text.toUtf8()), u"Imported 1 records"_s);
        QStringList found;
        // Real word ids are turned back into w1 and w2 by their position in words; an id outside
        // that list would show as w0.
        for (const store::Row& row :
            wait(s.store.db.select(u"SELECT id, word_id, language FROM progress ORDER BY id"_s)))
            found.append(u"%1|w%2|%3"_s.arg(row[u"id"].toLongLong())
                             .arg(s.words.indexOf(row[u"word_id"].toLongLong()) + 1)
                             .arg(row[u"language"].toString()));
        QCOMPARE(found, rows);
    }

    // Refused files: their message, and the database as it was. (A `version` that is a list
    // is not false-like: with an empty `progress` it imports nothing.)
    void refused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        // Two kinds of refusal: "invalid" when the text parses but is a list at the top, or its
        // version or progress is missing or false-like; "failed" when it cannot be parsed, or
        // progress holds something other than a list.
        const QString invalid = u"Invalid backup file"_s;
        const QString failed = u"Import failed"_s;
        QTest::newRow("not JSON") << "{\"version\": 1, \"progress\": ["_ba << failed;
        QTest::newRow("empty file") << ""_ba << failed;
        QTest::newRow("no version") << "{\"progress\": []}"_ba << invalid;
        QTest::newRow("version 0") << "{\"version\": 0, \"progress\": []}"_ba << invalid;
        QTest::newRow("version false") << "{\"version\": false, \"progress\": []}"_ba << invalid;
        QTest::newRow("version empty text") << "{\"version\": \"\", \"progress\": []}"_ba << invalid;
        QTest::newRow("version null") << "{\"version\": null, \"progress\": []}"_ba << invalid;
        QTest::newRow("no progress") << "{\"version\": 1, \"daily_activity\": []}"_ba << invalid;
        QTest::newRow("progress null") << "{\"version\": 1, \"progress\": null}"_ba << invalid;
        QTest::newRow("progress 0") << "{\"version\": 1, \"progress\": 0}"_ba << invalid;
        QTest::newRow("a list, not an object") << "[{\"version\": 1, \"progress\": []}]"_ba << invalid;
        QTest::newRow("progress not a list") << "{\"version\": 1, \"progress\": {\"id\": 1}}"_ba << failed;
        QTest::newRow("progress a text") << "{\"version\": 1, \"progress\": \"rows\"}"_ba << failed;
        // The _ba literal knows its length, so the leading zero byte does not cut the text short
        // and all five bytes reach the file.
        QTest::newRow("not text at all") << "\x00\xff\xfe{\x01"_ba << failed;
        // Nesting this deep has to end as an ordinary error message instead of exhausting the
        // stack.
        QTest::newRow("lists nested 100,000 deep")
            << QByteArray(100'000, '[') + QByteArray(100'000, ']') << failed;
        // Version and progress look right here, so only the depth inside the list can cause the
        // refusal.
        QTest::newRow("progress nested 5,000 deep")
            << "{\"version\": 1, \"progress\": ["_ba + QByteArray(5000, '[') + QByteArray(5000, ']') + "]}"
            << failed;
        QTest::newRow("version a list")
            << "{\"version\": [], \"progress\": []}"_ba << u"Imported 0 records"_s;
    }

    void refused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        Store s;
        // With a row already present, an import that cleared the table before failing would be
        // noticed.
        s.addProgress(1, s.words[0], u"ru"_s);
        const QStringList before = s.progress() + s.daily() + s.settings();
        QCOMPARE(s.import(text), message);
        // Among these rows only the version that is a list gives a text starting with "Imported",
        // so it alone expects the success kind.
        QCOMPARE(s.backup.messageKind(), message.startsWith(u"Imported"_s) ? u"success"_s : u"error"_s);
        QCOMPARE(s.progress() + s.daily() + s.settings(), before);
    }

    // Accepted whatever the version, with an empty list or without daily rows.
    void accepted_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty progress") << "{\"version\": 1, \"progress\": []}"_ba << u"Imported 0 records"_s;
        QTest::newRow("version 2") << "{\"version\": 2, \"progress\": []}"_ba << u"Imported 0 records"_s;
        QTest::newRow("version text")
            << "{\"version\": \"x\", \"progress\": []}"_ba << u"Imported 0 records"_s;
        QTest::newRow("daily rows not counted")
            << "{\"version\": 1, \"progress\": [], \"daily_activity\": [{\"date\": \"2025-01-01\", "
               "\"words_reviewed\": 1, \"words_learned\": 1}]}"_ba
            << u"Imported 0 records"_s;
    }

    void accepted()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        Store s;
        QCOMPARE(s.import(text), message);
        QCOMPARE(s.backup.messageKind(), u"success"_s);
    }

    // An element the database refuses ends the import: the ones before it stay written,
    // later ones and the daily rows are not.
    void rejectedHalfWay_data()
    {
        QTest::addColumn<QString>("bad"); // {word}: an existing word
        QTest::newRow("no word") << u"{\"id\": 11, \"language\": \"ru\"}"_s;
        QTest::newRow("null word") << u"{\"id\": 11, \"word_id\": null}"_s;
        // A well-formed number, refused only because no word has that id.
        QTest::newRow("word that does not exist") << u"{\"id\": 11, \"word_id\": 987654321}"_s;
        QTest::newRow("id that is not an integer") << u"{\"id\": \"eleven\", \"word_id\": {word}}"_s;
        QTest::newRow("member that is a list") << u"{\"id\": 11, \"word_id\": {word}, \"interval\": [1]}"_s;
        QTest::newRow("element that is not an object") << u"42"_s;
    }

    void rejectedHalfWay()
    {
        QFETCH(QString, bad);
        Store s;
        // The bad element stands between two good ones, ids 10 and 12, with a daily row behind
        // them. It uses the second word, so it cannot clash with either neighbour and fails for
        // its own reason alone.
        const QString text = u"{\"version\": 1, \"progress\": [{\"id\": 10, \"word_id\": %1}, %2,"
                             u" {\"id\": 12, \"word_id\": %3}],"
                             u" \"daily_activity\": [{\"date\": \"2025-01-01\"}]}"_s.arg(s.words[0])
                                 .arg(QString(bad).replace(u"{word}"_s, QString::number(s.words[1])))
                                 .arg(s.words[2]);
        QCOMPARE(s.import(text.toUtf8()), u"Import failed"_s);
        QCOMPARE(s.progress().size(), 1);
        // Members missing from the element are written as NULL, not as column defaults; only the
        // language is filled in, with ru.
        QVERIFY(s.progress().first().startsWith(u"10|%1|ru|NULL|NULL|NULL|NULL|NULL"_s.arg(s.words[0])));
        QVERIFY(s.daily().isEmpty());
    }

    // An imported row that takes the id of another word's row leaves that word without one;
    // the next queue gives it one again.
    void importedRowsAreCheckedAgain()
    {
        Store s;
        // A PracticeStore works on one library, so the library is taken from the word under test.
        const qint64 library
            = wait(s.store.db.select(u"SELECT library_id FROM words WHERE id = $1"_s, s.words[1]))
                  .first()[u"library_id"]
                  .toLongLong();
        // The first fetch gives words without a progress row one. It must run before the import,
        // since the lookup of the taken id calls first() on a result that would otherwise be
        // empty.
        learning::PracticeStore practice(*s.store.page, library, u"ru"_s);
        (void)wait(practice.fetchDueCardsAsync());
        const QString rowOf = u"SELECT id FROM progress WHERE word_id = $1 AND language = 'ru'"_s;
        const qint64 taken = wait(s.store.db.select(rowOf, s.words[1])).first()[u"id"].toLongLong();
        // Takes the id of the second word's ru row but belongs to the first word in de, so
        // replacing by id deletes the second word's only ru row.
        const QString text
            = u"{\"version\": 1, \"progress\": [{\"id\": %1, \"word_id\": %2, \"language\": \"de\"}]}"_s
                  .arg(taken)
                  .arg(s.words[0]);
        QCOMPARE(s.import(text.toUtf8()), u"Imported 1 records"_s);
        // Proves the gap is real; otherwise the last check could pass on the old row.
        QVERIFY(wait(s.store.db.select(rowOf, s.words[1])).isEmpty());
        (void)wait(practice.fetchNewCardsAsync(20));
        // Exactly one row: the gap is filled, and not twice.
        QCOMPARE(wait(s.store.db.select(rowOf, s.words[1])).size(), 1);
    }

    // Numbers and texts that SQLite keeps as they came (text in number columns, numbers
    // past any range) are imported; practice and the statistics still work on those rows,
    // and a rating writes a day count and a date.
    void oddValuesStayUsable()
    {
        Store s;
        // Covers text in number columns, numbers beyond the integer range, and a next_review that
        // is a number, empty or an impossible date. The first two elements have no language and so
        // become ru, the language practised below.
        const QString text = uR"({"version": 1, "progress": [
                {"id": 20, "word_id": %1, "ease_factor": "high", "interval": "soon", "repetitions": "many",
                 "next_review": 12345},
                {"id": 21, "word_id": %2, "ease_factor": 1e308, "interval": 2e9, "repetitions": 1e300,
                 "next_review": "", "last_review": true},
                {"id": 22, "word_id": %3, "ease_factor": -5, "interval": 2e9, "repetitions": 5,
                 "next_review": "9999-99-99", "language": "ru"}],
              "daily_activity": [{"date": "2025-01-01", "words_reviewed": 1e300, "words_learned": -1e300},
                {"date": 7, "words_reviewed": "x", "words_learned": null}]})"_s.arg(s.words[0])
                                 .arg(s.words[1])
                                 .arg(s.words[2]);
        QCOMPARE(s.import(text.toUtf8()), u"Imported 3 records"_s);

        const qint64 library
            = wait(s.store.db.select(u"SELECT library_id FROM words WHERE id = $1"_s, s.words[0]))
                  .first()[u"library_id"]
                  .toLongLong();
        learning::PracticeStore practice(*s.store.page, library, u"ru"_s);
        (void)wait(practice.getStatsAsync());
        // Which list a row lands in depends on how its odd values compare, so all three are
        // joined. A word may then appear more than once.
        learning::PracticeCards cards = wait(practice.fetchDueCardsAsync());
        cards += wait(practice.fetchNewCardsAsync(1000));
        cards += wait(practice.fetchLearnedCardsAsync(1000));
        int rated = 0;
        for (const learning::PracticeCard& card : std::as_const(cards)) {
            const qint64 word = card.id;
            if (!s.words.contains(word))
                continue;
            for (const int grade : {4, 3, 1, 5}) {
                // Read afresh before each rating, because the previous rating changed the state
                // the next one starts from.
                const store::Row stored
                    = wait(s.store.db.select(
                               u"SELECT * FROM progress WHERE word_id = $1 AND language = 'ru'"_s, word))
                          .first();
                wait(practice.rateCardAsync(word, grade, learning::reviewStateOf(stored)));
                ++rated;
                // An int ends at 2,147,483,647, so 2,000,000,000 days times a factor of just 1.1
                // would no longer fit. The stored interval has to stop at 365,000 days instead.
                if (word == s.words[2] && grade == 4) { // 2e9 days × the lowest ease
                    QCOMPARE(wait(s.store.db.select(u"SELECT interval FROM progress WHERE id = 22"_s))
                                 .first()[u"interval"]
                                 .toInt(),
                        365'000);
                }
            }
        }
        // Three words times four grades make 12; a word found in several lists adds more, hence
        // not an exact count.
        QVERIFY(rated >= 12);
        for (const store::Row& row : wait(s.store.db.select(
                 u"SELECT interval, next_review FROM progress WHERE word_id IN ($1, $2, $3)"_s, s.words[0],
                 s.words[1], s.words[2]))) {
            QCOMPARE(row[u"interval"].toInt(), 36500); // "Know" came last
            // Rating must have replaced the imported 12345, empty text and 9999-99-99 with a real
            // date.
            QVERIFY(QDateTime::fromString(row[u"next_review"].toString(), Qt::ISODateWithMs).isValid());
        }

        // Loading has to finish although daily_activity now holds counts of 1e300 and "x" and a
        // date of 7. QTRY_VERIFY runs the event loop while it waits.
        ui::ProgressStatistics statistics(*s.store.page, store::systemClock());
        QTRY_VERIFY(!statistics.loading());
    }

    // Large files: over the limit they are refused by their size, unparsed; under it they
    // are read off the UI thread. Either way what is stored stays.
    void largeFiles_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size"); // padded with spaces before the closing brace
        QTest::addColumn<QString>("message");
        // Left without its closing brace, which largeFiles() adds after the padding.
        const QByteArray valid = "{\"version\": 1, \"progress\": []"_ba;
        const QString tooLarge = u"Backup file is too large (over 64 MB)"_s;
        QTest::newRow("100 MB of valid JSON") << valid << qint64(100'000'000) << tooLarge;
        QTest::newRow("one byte over") << valid << maxBackupBytes + 1 << tooLarge;
        // The limit itself is still allowed; one byte more is not.
        QTest::newRow("at the limit") << valid << maxBackupBytes << u"Imported 0 records"_s;
        // Small enough to be read in full, so it fails in parsing and not by its size.
        QTest::newRow("60 MB, not JSON")
            << "{\"version\": 1, \"progress\": [}"_ba << qint64(60'000'000) << u"Import failed"_s;
    }

    void largeFiles()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        Store s;
        s.addProgress(1, s.words[0], u"ru"_s);
        const QStringList before = s.progress();
        const QString path = s.dir.filePath(u"large.json"_s);
        {
            // The inner block closes the file and frees the large text before the import starts.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray text = head;
            // Head, spaces and one brace add up to exactly size: for 100,000,000 bytes and the
            // 29-byte head, that is 99,999,970 spaces.
            text.append(QByteArray(size - head.size() - 1, ' ')).append('}');
            QCOMPARE(file.write(text), size);
        }
        // The window keeps its events flowing while the file is read.
        int ticks = 0;
        // The timer can fire only while this thread's event loop runs, so a read that blocked the
        // thread would leave ticks at 0.
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(5ms);
        wait(s.backup.importAsync(path));
        QCOMPARE(s.backup.messageText(), message);
        QCOMPARE(s.progress(), before);
        // A file refused by its size may be done before the first 5 ms tick, so ticks are required
        // only where the content is read.
        if (size <= maxBackupBytes)
            QVERIFY(ticks > 0);
    }

    // A device that reports no size is read only up to one byte past the limit.
    void endlessDevice()
    {
        if (!QFile::exists(u"/dev/zero"_s))
            QSKIP("no /dev/zero here");
        // /dev/zero reports size 0 and never ends: a check of the size lets it through, and only a
        // cap on the bytes read brings the import to an end.
        Store s;
        wait(s.backup.importAsync(u"/dev/zero"_s));
        QCOMPARE(s.backup.messageText(), u"Backup file is too large (over 64 MB)"_s);
    }

    // Refused by its size before a byte is parsed, without holding up the window.
    void oversized()
    {
        Store s;
        const QString path = s.dir.filePath(u"huge.json"_s);
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(maxBackupBytes + 1)); // sparse: nothing is really written
        huge.close();
        QElapsedTimer clock;
        clock.start();
        wait(s.backup.importAsync(path));
        QCOMPARE_LT(clock.elapsed(), 1000);
        // The file holds nothing but zero bytes, so parsing it would give "Import failed"; this
        // message shows that the size was checked first.
        QCOMPARE(s.backup.messageText(), u"Backup file is too large (over 64 MB)"_s);
        QCOMPARE(s.backup.messageKind(), u"error"_s);
        QVERIFY(s.progress().isEmpty());
    }

    void exportFailure()
    {
        Store s;
        // The parent folders do not exist, and the export is expected to report that instead of
        // creating them.
        wait(s.backup.exportAsync(s.dir.filePath(u"missing/folder/backup.json"_s)));
        QCOMPARE(s.backup.messageKind(), u"error"_s);
        QCOMPARE(s.backup.messageText(), u"Export failed"_s);
    }

    // Each message shows for its own full time, then the subtitle returns.
    void messageTime()
    {
        QCOMPARE(BackupService::messageTime, 3000ms);
        Store s;
        // The default is checked above, then shortened so that the test need not wait three
        // seconds.
        s.backup.setMessageTime(300ms);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(s.import("{}"), u"Invalid backup file"_s);
        // Uses up 200 of the first message's 300 ms. If its timer kept running, it would clear the
        // second message after about 100 ms.
        QTest::qWait(200);
        // Taken before the second import starts, so the time measured from here covers the second
        // message's whole display.
        const qint64 second = clock.elapsed();
        QCOMPARE(s.import("{\"version\": 1, \"progress\": []}"), u"Imported 0 records"_s);
        // Created after the second message is shown, so the next signal it sees is the one for
        // clearing.
        QSignalSpy cleared(&s.backup, &BackupService::messageChanged);
        QVERIFY(cleared.wait(2000));
        // Slightly under 300 because a coarse Qt timer may fire 5 % early, here at 285 ms.
        QCOMPARE_GE(clock.elapsed() - second, 280);
        QCOMPARE(s.backup.messageKind(), QString());
        QCOMPARE(s.backup.messageText(), QString());
    }
};

// Runs on a QCoreApplication, so no display is needed, yet timers and queued calls still have an
// event loop. The moc include after it is required because a Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
