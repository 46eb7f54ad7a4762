#include "store/schema.h"

#include "store/settingskeys.h"

namespace mirvo::store {

using namespace Qt::StringLiterals;

namespace {

const QStringList ownTables = {u"libraries"_s, u"words"_s, u"progress"_s, u"settings"_s, u"daily_activity"_s};

// A file that another program made is left alone. Returns whether the file is new.
QCoro::Task<bool> checkOwnership(DatabaseBridge& db)
{
    const Rows id = co_await db.select(u"PRAGMA application_id"_s);
    const qint64 applicationId = id.isEmpty() ? 0 : id.first().values().value(0).toLongLong();
    const Rows tables = co_await db.select(
        u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"_s);
    const bool ours = std::ranges::any_of(
        tables, [](const Row& row) { return ownTables.contains(row[u"name"].toString()); });
    if ((applicationId != 0 && applicationId != APPLICATION_ID)
        || (applicationId == 0 && !tables.isEmpty() && !ours))
        throw DatabaseError(db.path() + u" belongs to another program and was left as it is"_s);
    co_return tables.isEmpty();
}

// Readers (the host's start-up read) never wait for the writer. The switch rewrites the
// file's header, so it runs only on a file known to be ours. A file that cannot switch
// (busy just now, or on a file system without shared memory) keeps its journal.
QCoro::Task<> useWriteAheadLog(DatabaseBridge& db)
{
    try {
        co_await db.execute(u"PRAGMA journal_mode = WAL"_s);
    } catch (const DatabaseError&) { }
}

// The stored data version is newer than this build's: keep what a newer build seeded.
bool isNewerVersion(const QString& stored)
{
    bool ok = false;
    const qint64 number = stored.toLongLong(&ok);
    return ok && number > QStringView(SEED_VERSION).toLongLong();
}

QCoro::Task<> createTables(DatabaseBridge& db)
{
    co_await db.execute(u"CREATE TABLE IF NOT EXISTS libraries ("
                        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " name TEXT NOT NULL,"
                        " level TEXT,"
                        " is_custom INTEGER DEFAULT 0,"
                        " created_at TEXT DEFAULT (datetime('now')))"_s);
    co_await db.execute(u"CREATE TABLE IF NOT EXISTS words ("
                        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " library_id INTEGER NOT NULL,"
                        " word_en TEXT NOT NULL,"
                        " word_ru TEXT NOT NULL,"
                        " transcription TEXT,"
                        " created_at TEXT DEFAULT (datetime('now')),"
                        " FOREIGN KEY (library_id) REFERENCES libraries(id) ON DELETE CASCADE)"_s);

    // An older progress table without a language column is discarded.
    const Rows columns = co_await db.select(u"PRAGMA table_info(progress)"_s);
    const bool hasLanguage
        = std::ranges::any_of(columns, [](const Row& row) { return row[u"name"].toString() == u"language"; });
    if (!hasLanguage) {
        co_await db.execute(u"DROP TABLE IF EXISTS progress"_s);
        co_await db.execute(u"DROP TABLE IF EXISTS progress_complete"_s);
    }

    co_await db.execute(u"CREATE TABLE IF NOT EXISTS progress ("
                        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " word_id INTEGER NOT NULL,"
                        " language TEXT NOT NULL DEFAULT 'ru',"
                        " ease_factor REAL DEFAULT 2.5,"
                        " interval INTEGER DEFAULT 0,"
                        " repetitions INTEGER DEFAULT 0,"
                        " next_review TEXT DEFAULT (datetime('now')),"
                        " last_review TEXT,"
                        " FOREIGN KEY (word_id) REFERENCES words(id) ON DELETE CASCADE,"
                        " UNIQUE(word_id, language))"_s);
    co_await db.execute(u"CREATE TABLE IF NOT EXISTS settings ("
                        " key TEXT PRIMARY KEY,"
                        " value TEXT NOT NULL)"_s);
    co_await db.execute(u"CREATE TABLE IF NOT EXISTS daily_activity ("
                        " date TEXT PRIMARY KEY,"
                        " words_reviewed INTEGER DEFAULT 0,"
                        " words_learned INTEGER DEFAULT 0)"_s);

    co_await db.execute(u"CREATE INDEX IF NOT EXISTS idx_progress_next_review ON progress(next_review)"_s);
    co_await db.execute(u"CREATE INDEX IF NOT EXISTS idx_words_library ON words(library_id)"_s);

    // A mark per library and language whose words all had a progress row when it was made.
    // The triggers drop it whenever that may stop holding, on every connection. A row that
    // INSERT OR REPLACE removes fires no trigger: such writers drop the marks themselves.
    co_await db.execute(u"CREATE TABLE IF NOT EXISTS progress_complete ("
                        " library_id INTEGER NOT NULL,"
                        " language TEXT NOT NULL,"
                        " PRIMARY KEY (library_id, language)) WITHOUT ROWID"_s);
    co_await db.execute(
        u"CREATE INDEX IF NOT EXISTS idx_progress_complete_language ON progress_complete(language)"_s);
    co_await db.execute(u"CREATE TRIGGER IF NOT EXISTS progress_incomplete_word_added AFTER INSERT ON words"
                        " BEGIN DELETE FROM progress_complete WHERE library_id = NEW.library_id; END"_s);
    co_await db.execute(
        u"CREATE TRIGGER IF NOT EXISTS progress_incomplete_word_moved AFTER UPDATE OF library_id ON words"
        " BEGIN DELETE FROM progress_complete WHERE library_id = NEW.library_id; END"_s);
    co_await db.execute(
        u"CREATE TRIGGER IF NOT EXISTS progress_incomplete_row_removed AFTER DELETE ON progress"
        " BEGIN DELETE FROM progress_complete WHERE language = OLD.language; END"_s);
    co_await db.execute(
        u"CREATE TRIGGER IF NOT EXISTS progress_incomplete_row_moved AFTER UPDATE OF word_id, language"
        " ON progress BEGIN DELETE FROM progress_complete WHERE language = OLD.language; END"_s);
    co_await db.execute(
        u"CREATE TRIGGER IF NOT EXISTS progress_incomplete_library_removed AFTER DELETE ON libraries"
        " BEGIN DELETE FROM progress_complete WHERE library_id = OLD.id; END"_s);
}

QCoro::Task<> createAndSeed(DatabaseBridge& db, const QList<BuiltinLibrary>& libraries)
{
    if (co_await checkOwnership(db))
        co_await db.execute(u"PRAGMA application_id = %1"_s.arg(APPLICATION_ID));
    co_await createTables(db);

    for (const SettingEntry& entry : SETTINGS) {
        co_await db.execute(u"INSERT OR IGNORE INTO settings (key, value) VALUES ($1, $2)"_s,
            QString::fromUtf16(entry.name), QString::fromUtf16(entry.defaultValue));
    }

    const Rows version = co_await db.select(
        u"SELECT value FROM settings WHERE key = $1"_s, QString::fromUtf16(seedVersionKey));
    const QString stored = version.isEmpty() ? u"0"_s : version.first()[u"value"].toString();
    if (stored == QStringView(SEED_VERSION) || isNewerVersion(stored))
        co_return;
    co_await db.execute(u"DELETE FROM progress WHERE word_id IN (SELECT id FROM words WHERE library_id IN"
                        " (SELECT id FROM libraries WHERE is_custom = 0))"_s);
    co_await db.execute(
        u"DELETE FROM words WHERE library_id IN (SELECT id FROM libraries WHERE is_custom = 0)"_s);
    co_await db.execute(u"DELETE FROM libraries WHERE is_custom = 0"_s);
    co_await db.execute(u"DELETE FROM progress WHERE word_id NOT IN (SELECT id FROM words)"_s);
    co_await db.execute(u"DELETE FROM words WHERE library_id NOT IN (SELECT id FROM libraries)"_s);
    co_await seedBuiltinLibraries(db, libraries);
    co_await db.execute(u"INSERT OR REPLACE INTO settings (key, value) VALUES ($1, $2)"_s,
        QString::fromUtf16(seedVersionKey), QString::fromUtf16(SEED_VERSION));
}

} // namespace

QCoro::Task<> initialiseDatabase(DatabaseBridge& db, const QList<BuiltinLibrary>& libraries)
{
    co_await db.execute(u"PRAGMA foreign_keys = OFF"_s);

    // Nothing touches a file of another program. The journal mode cannot change inside a
    // transaction, so this check comes first; the one inside sees the file under the lock.
    co_await checkOwnership(db);
    co_await useWriteAheadLog(db);

    // One write transaction: a killed or concurrent start leaves nothing or all of it.
    co_await db.execute(u"BEGIN IMMEDIATE"_s);
    std::exception_ptr failure;
    try {
        co_await createAndSeed(db, libraries);
        co_await db.execute(u"COMMIT"_s);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            co_await db.execute(u"ROLLBACK"_s);
        } catch (const DatabaseError&) {
            // SQLite may have rolled back already; the first failure is the one to report.
        }
        std::rethrow_exception(failure);
    }

    co_await db.execute(u"PRAGMA foreign_keys = ON"_s);
}

QCoro::Task<> seedBuiltinLibraries(DatabaseBridge& db, const QList<BuiltinLibrary>& libraries)
{
    for (const BuiltinLibrary& library : libraries) {
        const ExecResult inserted
            = co_await db.execute(u"INSERT INTO libraries (name, level, is_custom) VALUES ($1, $2, 0)"_s,
                library.name, library.level);
        const qint64 libraryId = inserted.lastInsertId;

        for (qsizetype start = 0; start < library.words.size(); start += SEED_BATCH_SIZE) {
            const qsizetype count = std::min<qsizetype>(SEED_BATCH_SIZE, library.words.size() - start);
            QString sql = u"INSERT INTO words (library_id, word_en, word_ru, transcription) VALUES "_s;
            QVariantList values;
            values.reserve(count * 4);
            for (qsizetype k = 0; k < count; ++k) {
                const BuiltinWord& word = library.words.at(start + k);
                if (k > 0)
                    sql += u", "_s;
                const qsizetype p = 4 * k;
                sql += u"($%1, $%2, $%3, $%4)"_s.arg(p + 1).arg(p + 2).arg(p + 3).arg(p + 4);
                values << libraryId << word.en << word.ru << word.tr;
            }
            co_await db.execute(sql, values);
        }
    }
}

} // namespace mirvo::store
