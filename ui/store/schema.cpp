#include "store/schema.h"

#include "store/settingskeys.h"

namespace mirvo::store {

using namespace Qt::StringLiterals;

QCoro::Task<> initialiseDatabase(DatabaseBridge& db, const QList<BuiltinLibrary>& libraries)
{
    co_await db.execute(u"PRAGMA foreign_keys = OFF"_s);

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
    const bool hasLanguage = std::ranges::any_of(columns, [](const Row& row) {
        return row[u"name"].toString() == u"language";
    });
    if (!hasLanguage)
        co_await db.execute(u"DROP TABLE IF EXISTS progress"_s);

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

    for (const SettingDefault& entry : DEFAULT_SETTINGS) {
        co_await db.execute(u"INSERT OR IGNORE INTO settings (key, value) VALUES ($1, $2)"_s,
                            QString::fromUtf16(entry.key), QString::fromUtf16(entry.value));
    }

    const Rows version = co_await db.select(u"SELECT value FROM settings WHERE key = 'seed_version'"_s);
    const QString stored = version.isEmpty() ? u"0"_s : version.first()[u"value"].toString();
    if (stored != QStringView(SEED_VERSION)) {
        co_await db.execute(u"DELETE FROM progress WHERE word_id IN (SELECT id FROM words WHERE library_id IN"
                            " (SELECT id FROM libraries WHERE is_custom = 0))"_s);
        co_await db.execute(u"DELETE FROM words WHERE library_id IN (SELECT id FROM libraries WHERE is_custom = 0)"_s);
        co_await db.execute(u"DELETE FROM libraries WHERE is_custom = 0"_s);
        co_await db.execute(u"DELETE FROM progress WHERE word_id NOT IN (SELECT id FROM words)"_s);
        co_await db.execute(u"DELETE FROM words WHERE library_id NOT IN (SELECT id FROM libraries)"_s);
        co_await seedBuiltinLibraries(db, libraries);
        co_await db.execute(u"INSERT OR REPLACE INTO settings (key, value) VALUES ('seed_version', $1)"_s,
                            QString::fromUtf16(SEED_VERSION));
    }

    co_await db.execute(u"PRAGMA foreign_keys = ON"_s);
}

QCoro::Task<> seedBuiltinLibraries(DatabaseBridge& db, const QList<BuiltinLibrary>& libraries)
{
    for (const BuiltinLibrary& library : libraries) {
        const ExecResult inserted = co_await db.execute(
            u"INSERT INTO libraries (name, level, is_custom) VALUES ($1, $2, 0)"_s, library.name, library.level);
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
