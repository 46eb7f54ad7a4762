/*
 * Reads and edits libraries and their words through the database bridge. The free functions are
 * single queries or deletes over a passed connection and keep no state. The two stores hold a list
 * for QML: refreshAsync runs fetchAsync as a tracked load, which replaces the list and emits its
 * change signal. Writes reach the database first and then reload, so the list comes from stored
 * rows and is not patched in place. After an await, a store checks a QPointer to itself before
 * touching its members.
 */
#include "store/librarystore.h"

#include "store/learned.h"

namespace mirvo::store {

using namespace Qt::StringLiterals;

QCoro::Task<LibraryCountFigures> fetchLibraryCounts(DatabaseBridge& db, qint64 libraryId, QString language)
{
    const Rows words
        = co_await db.select(u"SELECT COUNT(*) as count FROM words WHERE library_id = $1"_s, libraryId);
    // The inner join skips words without a progress row, which count as not learned. COUNT gives
    // one row even for an unknown library, so first() below has a row to read. The arg call fills
    // in %1 only; $1 and $2 stay for binding.
    const Rows learned = co_await db.select(u"SELECT COUNT(*) as count FROM progress p"
                                            " JOIN words w ON w.id = p.word_id"
                                            " WHERE w.library_id = $1 AND p.language = $2"
                                            " AND %1"_s.arg(learnedSql()),
        libraryId, language);
    co_return LibraryCountFigures{
        words.first()[u"count"].toLongLong(), learned.first()[u"count"].toLongLong()};
}

namespace {

// Columns: id, word_en, word_ru, transcription, repetitions.
QList<ListedWord> listedWords(const Rows& rows)
{
    QList<ListedWord> words;
    words.reserve(rows.size());
    for (const Row& row : rows) {
        const QVariantList& values = row.values();
        // Values are read by position, so a query passed here must select these five columns in
        // this order. A word without progress has NULL repetitions from the LEFT JOIN, which toInt
        // turns into 0.
        words.append({
            .id = values.at(0).toLongLong(),
            .english = values.at(1).toString(),
            .wordRu = values.at(2).toString(),
            .transcription = values.at(3).toString(),
            .repetitions = values.at(4).toInt(),
        });
    }
    return words;
}

} // namespace

QCoro::Task<WordListFigures> fetchWordListFigures(DatabaseBridge& db, qint64 libraryId, QString language)
{
    // The language test belongs in the join condition: in WHERE it would drop words that have no
    // progress in that language. CASE gives NULL for words not learned, and COUNT skips NULL.
    // Three words with repetitions 5, 2 and no row give words 3, learned 1. MAX over no words is
    // NULL, hence the COALESCE to 0.
    const Rows rows = co_await db.select(u"SELECT COUNT(*) AS words, COALESCE(MAX(w.id), 0) AS last_id,"
                                         " COUNT(CASE WHEN %1 THEN 1 END) AS learned"
                                         " FROM words w"
                                         " LEFT JOIN progress p ON p.word_id = w.id AND p.language = $2"
                                         " WHERE w.library_id = $1"_s.arg(learnedSql()),
        libraryId, language);
    const Row& row = rows.first();
    co_return WordListFigures{.words = row[u"words"].toLongLong(),
        .learned = row[u"learned"].toLongLong(),
        .lastId = row[u"last_id"].toLongLong()};
}

// The arguments bind in list order, so offset is $3 and limit is $4 although the SQL names the
// limit first. Offset 200 with limit 100 gives the 201st to 300th words. The outer ORDER BY is
// needed as well, because a join does not promise to keep the subquery's order.
QCoro::Task<QList<ListedWord>> fetchWordPage(
    DatabaseBridge& db, qint64 libraryId, QString language, qint64 offset, qint64 limit)
{
    // The page's ids come from the library index alone; only they are joined.
    const Rows rows = co_await db.select(
        u"SELECT w.id, w.word_en, w.word_ru, w.transcription, p.repetitions"
        " FROM (SELECT id FROM words WHERE library_id = $1 ORDER BY id LIMIT $4 OFFSET $3) page"
        " JOIN words w ON w.id = page.id"
        " LEFT JOIN progress p ON p.word_id = w.id AND p.language = $2"
        " ORDER BY w.id"_s,
        libraryId, language, offset, limit);
    co_return listedWords(rows);
}

// The bound is exclusive: with afterId 40, word 40 is left out and 41 is the first that can
// appear. The lastId of fetchWordListFigures fits as this bound.
QCoro::Task<QList<ListedWord>> fetchWordsAfter(
    DatabaseBridge& db, qint64 libraryId, QString language, qint64 afterId)
{
    const Rows rows = co_await db.select(u"SELECT w.id, w.word_en, w.word_ru, w.transcription, p.repetitions"
                                         " FROM words w"
                                         " LEFT JOIN progress p ON p.word_id = w.id AND p.language = $2"
                                         " WHERE w.library_id = $1 AND w.id > $3 ORDER BY w.id"_s,
        libraryId, language, afterId);
    co_return listedWords(rows);
}

QCoro::Task<> deleteWordWithProgress(DatabaseBridge& db, qint64 wordId)
{
    // Progress goes first because executeInOrder commits the steps before a failed one. If the
    // second delete fails, the word stays without progress; in the other order, progress rows
    // could remain for a word that is gone.
    QList<DatabaseBridge::Step> steps;
    steps.append({u"DELETE FROM progress WHERE word_id = $1"_s, {wordId}});
    steps.append({u"DELETE FROM words WHERE id = $1"_s, {wordId}});
    co_await db.executeInOrder(std::move(steps));
}

QCoro::Task<> deleteLibraryProgress(DatabaseBridge& db, qint64 libraryId)
{
    co_await db.execute(
        u"DELETE FROM progress WHERE word_id IN (SELECT id FROM words WHERE library_id = $1)"_s, libraryId);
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
    // The result of fetchAsync is tracked, so a failure both sets the error property and reaches
    // whoever awaits this task.
    return LoadState::track(m_load, fetchAsync());
}

QCoro::Task<> LibraryStore::fetchAsync()
{
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    const Rows rows = co_await db->select(u"SELECT * FROM libraries ORDER BY is_custom ASC, id ASC"_s);
    // The store may have been destroyed during either await, so its members are off limits until
    // this check.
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
    // The insert stands even if the store has gone meanwhile; then just the reload is skipped. The
    // id comes from a local, so it can still be returned.
    if (guard)
        co_await refreshAsync();
    co_return inserted.lastInsertId;
}

QCoro::Task<> LibraryStore::deleteLibraryAsync(qint64 id)
{
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    // For a built-in library the condition matches no row: nothing is deleted, no error is raised,
    // and the list reloads all the same.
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
    // A null, invalid or non-numeric value means no library: "7" selects library 7, while "abc"
    // clears the selection. Setting the current id again returns below without a signal or a
    // reload.
    const std::optional<qint64> next
        = id.isValid() && !id.isNull() && ok ? std::optional(value) : std::nullopt;
    if (next == m_libraryId)
        return;
    m_libraryId = next;
    emit libraryIdChanged();
    if (started()) // before that, the first load picks the id up
        loadInBackground(this);
}

void WordStore::setListsWords(bool lists)
{
    // The exchange stores the new value and compares the old one. Switching off also starts a
    // load, which then fetches nothing and empties the list.
    if (std::exchange(m_listsWords, lists) == lists)
        return;
    emit listsWordsChanged();
    if (started())
        loadInBackground(this);
}

QCoro::Task<> WordStore::refreshAsync()
{
    return LoadState::track(m_load, fetchAsync());
}

QCoro::Task<> WordStore::fetchAsync()
{
    const QPointer guard(this);
    // The id is copied because m_libraryId can change while the query runs. If it goes from 3 to 5
    // meanwhile, the rows of library 3 are dropped below and do not replace those of 5.
    const std::optional<qint64> libraryId = m_libraryId;
    Rows rows;
    // Without a library, or when not listing, rows stays empty and the database is not opened, but
    // wordsChanged is still emitted.
    if (libraryId && m_listsWords) {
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
    // The word goes to the library selected at the call, even if another is selected while the
    // database opens.
    const std::optional<qint64> libraryId = m_libraryId;
    if (!libraryId)
        co_return;
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    const QVariant storedTranscription = transcription.isEmpty() ? QVariant() : QVariant(transcription);
    co_await db->execute(
        u"INSERT INTO words (library_id, word_en, word_ru, transcription) VALUES ($1, $2, $3, $4)"_s,
        *libraryId, wordEn, wordRu, storedTranscription);
    if (guard && m_listsWords)
        co_await refreshAsync();
}

QCoro::Task<> WordStore::deleteWordAsync(qint64 id)
{
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    co_await db->execute(u"DELETE FROM words WHERE id = $1"_s, id);
    if (guard && m_listsWords)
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
