#include "store/librarystore.h"

#include "store/learned.h"

namespace mirvo::store {

using namespace Qt::StringLiterals;

QCoro::Task<LibraryCountFigures> fetchLibraryCounts(DatabaseBridge& db, qint64 libraryId, QString language)
{
    const Rows words
        = co_await db.select(u"SELECT COUNT(*) as count FROM words WHERE library_id = $1"_s, libraryId);
    const Rows learned = co_await db.select(u"SELECT COUNT(*) as count FROM progress p"
                                            " JOIN words w ON w.id = p.word_id"
                                            " WHERE w.library_id = $1 AND p.language = $2"
                                            " AND %1"_s.arg(learnedSql()),
        libraryId, language);
    co_return LibraryCountFigures{
        words.first()[u"count"].toLongLong(), learned.first()[u"count"].toLongLong()};
}

LibraryStore::LibraryStore(QObject* parent)
    : PageBound(parent)
{ }

LibraryStore::LibraryStore(PageContext& page, QObject* parent)
    : PageBound(page, parent)
{ }

void LibraryStore::start()
{
    loadInBackground(this);
}

QCoro::Task<> LibraryStore::refreshAsync()
{
    return LoadState::track(m_load, fetchAsync());
}

QCoro::Task<> LibraryStore::fetchAsync()
{
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    const Rows rows = co_await db->select(u"SELECT * FROM libraries ORDER BY is_custom ASC, id ASC"_s);
    if (!guard)
        co_return;
    m_libraries = toMaps(rows);
    emit librariesChanged();
}

QCoro::Task<qint64> LibraryStore::createLibraryAsync(QString name)
{
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    const ExecResult inserted
        = co_await db->execute(u"INSERT INTO libraries (name, is_custom) VALUES ($1, 1)"_s, name);
    if (guard)
        co_await refreshAsync();
    co_return inserted.lastInsertId;
}

QCoro::Task<> LibraryStore::deleteLibraryAsync(qint64 id)
{
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    co_await db->execute(u"DELETE FROM libraries WHERE id = $1 AND is_custom = 1"_s, id);
    if (guard)
        co_await refreshAsync();
}

void LibraryStore::refresh()
{
    loadInBackground(this);
}

QCoro::QmlTask LibraryStore::createLibrary(const QString& name)
{
    return forQml(createLibraryAsync(name));
}

QCoro::QmlTask LibraryStore::deleteLibrary(qint64 id)
{
    return forQml(deleteLibraryAsync(id));
}

WordStore::WordStore(QObject* parent)
    : PageBound(parent)
{ }

WordStore::WordStore(PageContext& page, std::optional<qint64> libraryId, QObject* parent)
    : PageBound(page, parent)
    , m_libraryId(libraryId)
{ }

void WordStore::start()
{
    loadInBackground(this);
}

QVariant WordStore::libraryIdValue() const
{
    return m_libraryId ? QVariant::fromValue(*m_libraryId) : QVariant();
}

void WordStore::setLibraryIdValue(const QVariant& id)
{
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    const std::optional<qint64> next
        = id.isValid() && !id.isNull() && ok ? std::optional(value) : std::nullopt;
    if (next == m_libraryId)
        return;
    m_libraryId = next;
    emit libraryIdChanged();
    if (started()) // before that, the first load picks the id up
        loadInBackground(this);
}

QCoro::Task<> WordStore::refreshAsync()
{
    return LoadState::track(m_load, fetchAsync());
}

QCoro::Task<> WordStore::fetchAsync()
{
    const QPointer guard(this);
    const std::optional<qint64> libraryId = m_libraryId;
    Rows rows;
    if (libraryId) {
        DatabaseBridge* db = co_await page().openDatabase();
        rows
            = co_await db->select(u"SELECT * FROM words WHERE library_id = $1 ORDER BY id ASC"_s, *libraryId);
    }
    if (!guard || libraryId != m_libraryId)
        co_return; // gone, or a newer library's load is on its way
    m_words = toMaps(rows);
    emit wordsChanged();
}

QCoro::Task<> WordStore::addWordAsync(QString wordEn, QString wordRu, QString transcription)
{
    const std::optional<qint64> libraryId = m_libraryId;
    if (!libraryId)
        co_return;
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    const QVariant storedTranscription = transcription.isEmpty() ? QVariant() : QVariant(transcription);
    co_await db->execute(
        u"INSERT INTO words (library_id, word_en, word_ru, transcription) VALUES ($1, $2, $3, $4)"_s,
        *libraryId, wordEn, wordRu, storedTranscription);
    if (guard)
        co_await refreshAsync();
}

QCoro::Task<> WordStore::deleteWordAsync(qint64 id)
{
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    co_await db->execute(u"DELETE FROM words WHERE id = $1"_s, id);
    if (guard)
        co_await refreshAsync();
}

void WordStore::refresh()
{
    loadInBackground(this);
}

QCoro::QmlTask WordStore::addWord(const QString& wordEn, const QString& wordRu, const QString& transcription)
{
    return forQml(addWordAsync(wordEn, wordRu, transcription));
}

QCoro::QmlTask WordStore::deleteWord(qint64 id)
{
    return forQml(deleteWordAsync(id));
}

} // namespace mirvo::store
