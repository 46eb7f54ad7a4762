/*
 * Keeps a library's word table as totals plus one contiguous block of loaded rows, and moves that
 * block after the view. WordWindow tells LibraryWords which rows are shown; LibraryWords reads
 * pages around them and signals back, and the window then refreshes its own rows. Reads suspend,
 * so their results are checked on return: m_loads reveals a newer full load and m_changes reveals
 * rows that moved, and a stale page is read again or dropped. Deletes and additions edit the rows
 * in place and raise m_changes.
 */
#include "main/libraries/librarywords.h"

#include "store/learned.h"
#include "store/numberformat.h"
#include "store/pagebound.h"

#include <QScopeGuard>

namespace mirvo::ui {

using namespace Qt::StringLiterals;

LibraryWords::LibraryWords(QObject* parent)
    : QAbstractListModel(parent)
{
    // Queued rather than run here, so that an id and a language set right after construction are
    // in place when the load starts. The other constructor has both already and leaves the first
    // load to its caller.
    reloadLater();
}

LibraryWords::LibraryWords(store::PageContext& page, qint64 libraryId, QString language, QObject* parent)
    : QAbstractListModel(parent)
    , m_page(&page)
    , m_libraryId(libraryId)
    , m_language(std::move(language))
{ }

store::PageContext& LibraryWords::page()
{
    return store::PageContext::pageOf(this, m_page);
}

int LibraryWords::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_total;
}

bool LibraryWords::isLoaded(int row) const
{
    // With m_loadedFirst 150 and 400 loaded words, rows 150 to 549 pass.
    return row >= m_loadedFirst && row - m_loadedFirst < m_loaded.size();
}

LibraryWords::Word LibraryWords::word(int row) const
{
    return isLoaded(row) ? m_loaded.at(row - m_loadedFirst) : Word{};
}

QVariant LibraryWords::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_total)
        return {};
    const Word word = this->word(index.row());
    switch (role) {
    case WordIdRole:
        return word.id;
    case EnglishRole:
        return word.english;
    case TranscriptionRole:
        return word.transcription;
    case TranslationRole:
        return word.translation;
    case StatusRole:
        return word.status;
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryWords::roleNames() const
{
    return roles();
}

QHash<int, QByteArray> LibraryWords::roles()
{
    return {{WordIdRole, "wordId"}, {EnglishRole, "english"}, {TranscriptionRole, "transcription"},
        {TranslationRole, "translation"}, {StatusRole, "status"}};
}

void LibraryWords::setLibraryId(qint64 id)
{
    if (std::exchange(m_libraryId, id) == id)
        return;
    emit libraryIdChanged();
    reloadLater();
}

void LibraryWords::setLanguage(const QString& language)
{
    if (std::exchange(m_language, language) == language)
        return;
    emit languageChanged();
    reloadLater();
}

// Bindings set the id and the language one after the other: one load for both.
void LibraryWords::reloadLater()
{
    if (std::exchange(m_reloadQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the load starts, so that a change made from here on queues another
            // one.
            m_reloadQueued = false;
            reload();
        },
        Qt::QueuedConnection);
}

QString LibraryWords::summary() const
{
    return u"%1 words · %2 learned"_s.arg(store::formatCount(m_total), store::formatCount(m_learned));
}

QList<LibraryWords::Word> LibraryWords::toWords(const QList<store::ListedWord>& listed)
{
    store::TranslationLookup& translations = page().translations();
    QList<Word> words;
    words.reserve(listed.size());
    for (const store::ListedWord& word : listed) {
        words.append({
            .id = word.id,
            .english = word.english,
            .transcription = word.transcription.isEmpty() ? u"—"_s : word.transcription,
            .translation = translations.displayTranslation(word.english, word.wordRu, m_language),
            .status = store::isLearned(word.repetitions) ? u"learned"_s
                : word.repetitions >= 1                  ? u"progress"_s
                                                         : u"new"_s,
        });
    }
    return words;
}

bool LibraryWords::coversShown(int slack) const
{
    // Testing the two end rows is enough because the loaded rows have no gaps. With 40 rows shown
    // from row 1000 and a slack of 75, rows 925 and 1114 must be loaded. Clamping drops the slack
    // that falls outside the list, and an empty range counts as covered.
    const int first = std::clamp(m_shownFirst - slack, 0, m_total);
    const int end = std::clamp(m_shownFirst + m_shownCount + slack, 0, m_total);
    return first >= end || (isLoaded(first) && isLoaded(end - 1));
}

void LibraryWords::showRows(int first, int count)
{
    m_shownFirst = std::max(0, first);
    m_shownCount = std::max(0, count);
    fetchShownLater();
}

void LibraryWords::fetchShownLater()
{
    // A load in progress reads the page around the rows shown when it ends.
    if (m_fetchingShown || m_reloading || m_reloadQueued || coversShown(margin / 2))
        return;
    // Pages are read with a full margin of 150 rows but asked for only when less than half of it
    // is left, so a view can scroll 75 rows after a fetch before the next read.
    store::runDetached(fetchShownAsync(), u"loading a page of a library's words"_s);
}

QCoro::Task<> LibraryWords::fetchShownAsync()
{
    const QPointer guard(this);
    m_fetchingShown = true;
    // Runs on each way out, an exception included; a flag left set would block later page loads.
    // It holds the guard because the model may be destroyed while the coroutine is suspended.
    const auto done = qScopeGuard([guard] {
        if (guard)
            guard->m_fetchingShown = false;
    });
    store::DatabaseBridge* db = co_await page().openDatabase();
    // Checked again after each page, since the view may have scrolled beyond it during the read. A
    // full load that has started takes over, so the loop ends for it.
    while (guard && !m_reloading && !coversShown(margin / 2)) {
        const int first = std::clamp(m_shownFirst - margin, 0, m_total);
        const int end = std::clamp(m_shownFirst + m_shownCount + margin, 0, m_total);
        // Taken right before the read, so that any change applied while it is suspended shows up
        // as a difference afterwards.
        const quint64 changes = m_changes;
        const int loads = m_loads;
        const QList<store::ListedWord> listed
            = co_await store::fetchWordPage(*db, m_libraryId, m_language, first, end - first);
        if (!guard || changes != m_changes || loads != m_loads)
            continue; // the rows moved meanwhile: read again where they are now
        // The offset and the words change together and before the signal, because views read them
        // through data() while handling it. A window that answers with showRows is turned away by
        // m_fetchingShown, and the loop condition then looks at the new position.
        m_loadedFirst = first;
        m_loaded = toWords(listed);
        if (end > first)
            emit dataChanged(index(first), index(end - 1));
    }
}

QCoro::Task<> LibraryWords::reloadAsync()
{
    return store::LoadState::track(m_load, fetchAsync());
}

QCoro::Task<> LibraryWords::fetchAsync()
{
    // Raising the number makes any load still running drop its result. The id and the language are
    // copied so that both reads below use the same pair.
    const int load = ++m_loads;
    const qint64 libraryId = m_libraryId;
    const QString language = m_language;
    const QPointer guard(this);
    m_reloading = true;
    // Only the newest load clears the flag: an older one that ends late must not announce that
    // reloading is over.
    const auto done = qScopeGuard([guard, load] {
        if (guard && load == guard->m_loads)
            guard->m_reloading = false;
    });
    store::DatabaseBridge* db = co_await page().openDatabase();
    for (;;) {
        // Read anew on each pass, since the pass before may have ended because of a change.
        const quint64 changes = m_changes;
        const store::WordListFigures figures = co_await store::fetchWordListFigures(*db, libraryId, language);
        if (!guard || load != m_loads)
            co_return;
        // Kept local until the reset below: m_total is what rowCount returns, and it may change
        // only between beginResetModel and endResetModel.
        const int total = int(figures.words);
        const int first = std::clamp(m_shownFirst - margin, 0, total);
        const int end = std::clamp(m_shownFirst + m_shownCount + margin, 0, total);
        const QList<store::ListedWord> listed
            = co_await store::fetchWordPage(*db, libraryId, language, first, end - first);
        if (!guard || load != m_loads)
            co_return;
        if (changes != m_changes)
            continue; // a word was deleted or added between the two reads
        QList<Word> words = toWords(listed);
        beginResetModel();
        m_total = total;
        m_learned = int(figures.learned);
        m_lastId = figures.lastId;
        m_loadedFirst = first;
        m_loaded = std::move(words);
        ++m_changes;
        endResetModel();
        break;
    }
    // Must precede fetchShownLater, which returns at once while the flag is set. Requests made by
    // the window during the reset were refused for that reason, and the call at the end makes up
    // for them.
    m_reloading = false;
    emit wordsChanged();
    fetchShownLater(); // the view may have moved meanwhile
}

QCoro::Task<> LibraryWords::deleteWordAsync(qint64 wordId)
{
    const QPointer guard(this);
    store::DatabaseBridge* db = co_await page().openDatabase();
    co_await store::deleteWordWithProgress(*db, wordId);
    if (!guard)
        co_return;
    // Searched only after the delete has finished, as the loaded block may have moved meanwhile.
    // From here to the erase nothing suspends, so the iterator stays valid.
    const auto at = std::ranges::find(m_loaded, wordId, &Word::id);
    if (at == m_loaded.end()) {
        // Not a row loaded here (the table only deletes rows it shows): its place is unknown.
        co_await reloadAsync();
        co_return;
    }
    // An offset in the block becomes a row of the whole list: offset 10 in a block that starts at
    // row 850 is row 860.
    const int row = m_loadedFirst + int(at - m_loaded.begin());
    beginRemoveRows({}, row, row);
    // The status is read before the erase, which ends the life of the word it belongs to.
    if (at->status == u"learned")
        --m_learned;
    m_loaded.erase(at);
    --m_total;
    // Rows after the deleted one have moved up by one, so a page being read now would land in the
    // wrong place; the new number makes its reader start again.
    ++m_changes;
    endRemoveRows();
    emit wordsChanged();
    fetchShownLater();
}

QCoro::Task<> LibraryWords::loadAddedAsync()
{
    const qint64 libraryId = m_libraryId;
    const QString language = m_language;
    const QPointer guard(this);
    store::DatabaseBridge* db = co_await page().openDatabase();
    QList<store::ListedWord> listed = co_await store::fetchWordsAfter(*db, libraryId, language, m_lastId);
    // Words of a library or language that is no longer selected are dropped; the setter has queued
    // a full load for the new one.
    if (!guard || libraryId != m_libraryId || language != m_language)
        co_return;
    // Another load may have listed some of them meanwhile.
    const qint64 lastId = m_lastId;
    // Two overlapping calls can start from the same last id. The second then finds the first one's
    // words at or below m_lastId and keeps only newer ones, so no row is listed twice.
    listed.removeIf([lastId](const store::ListedWord& word) { return word.id <= lastId; });
    if (listed.isEmpty())
        co_return;
    const QList<Word> words = toWords(listed);
    // New words may join the block only if it reaches the old end, or the block would have a gap.
    // With 1000 rows and only rows 0 to 299 loaded, just the totals grow, and the new rows are
    // read when they are shown. An empty list counts as loaded to its end.
    const bool loadedToTheEnd = m_loadedFirst + m_loaded.size() == m_total;
    // The last row is inclusive: 3 words added to 1000 take rows 1000 to 1002.
    beginInsertRows({}, m_total, m_total + int(words.size()) - 1);
    if (loadedToTheEnd)
        m_loaded.append(words);
    m_total += int(words.size());
    m_learned += int(std::ranges::count(words, u"learned"_s, &Word::status));
    m_lastId = listed.last().id;
    ++m_changes;
    endInsertRows();
    emit wordsChanged();
    fetchShownLater();
}

QCoro::Task<> LibraryWords::resetProgressAsync()
{
    const qint64 libraryId = m_libraryId;
    const QPointer guard(this);
    store::DatabaseBridge* db = co_await page().openDatabase();
    co_await store::deleteLibraryProgress(*db, libraryId);
    // Any row's status may have changed, so everything is read again instead of being edited in
    // place.
    if (guard)
        co_await reloadAsync();
}

void LibraryWords::reload()
{
    store::runDetached(reloadAsync(), u"loading the words of a library"_s);
}

void LibraryWords::deleteWord(qint64 wordId)
{
    store::runDetached(deleteWordAsync(wordId), u"deleting a word"_s);
}

void LibraryWords::resetProgress()
{
    store::runDetached(resetProgressAsync(), u"resetting the progress of a library"_s);
}

void LibraryWords::loadAdded()
{
    store::runDetached(loadAddedAsync(), u"loading the words added to a library"_s);
}

int WordWindow::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant WordWindow::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown || !m_source)
        return {};
    const int row = m_first + index.row();
    // Answered here because the source does not know this role; it holds even while the row's word
    // is not loaded.
    if (role == PositionRole)
        return row;
    return m_source->data(m_source->index(row), role);
}

QHash<int, QByteArray> WordWindow::roleNames() const
{
    QHash<int, QByteArray> names = LibraryWords::roles();
    names.insert(PositionRole, "position");
    return names;
}

void WordWindow::setSource(LibraryWords* source)
{
    if (m_source == source)
        return;
    // Without this the old source would go on driving the window.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        // After each change, never in the middle of one: the source's rows are settled.
        connect(source, &QAbstractItemModel::modelReset, this, &WordWindow::sync);
        connect(source, &QAbstractItemModel::layoutChanged, this, &WordWindow::sync);
        connect(source, &QAbstractItemModel::rowsInserted, this, &WordWindow::sync);
        connect(source, &QAbstractItemModel::rowsRemoved, this, &WordWindow::sync);
        connect(source, &QAbstractItemModel::rowsMoved, this, &WordWindow::sync);
        connect(source, &QAbstractItemModel::dataChanged, this, &WordWindow::sync);
    }
    emit sourceChanged();
    sync();
}

void WordWindow::setFirst(int first)
{
    // Clamped before the comparison, so setting -5 when the first row is 0 changes nothing and
    // emits nothing.
    first = std::max(0, first);
    if (std::exchange(m_first, first) == first)
        return;
    emit firstChanged();
    sync();
}

void WordWindow::setSize(int size)
{
    size = std::max(0, size);
    if (std::exchange(m_size, size) == size)
        return;
    emit sizeChanged();
    sync();
}

void WordWindow::sync()
{
    const int total = this->total();
    // With 45 words, first 30 and size 20, the window has 15 rows; a first row beyond the end
    // gives none. The clamp needs m_size not to be negative, which setSize ensures.
    int shown = std::clamp(total - m_first, 0, m_size);
    if (shown < m_shown) {
        beginRemoveRows({}, shown, m_shown - 1);
        m_shown = shown;
        endRemoveRows();
    } else if (shown > m_shown) {
        // Saved before the insert because `shown` is then cut back to it: growing from 15 to 20
        // inserts rows 15 to 19 and refreshes only rows 0 to 14.
        const int kept = m_shown;
        beginInsertRows({}, kept, shown - 1);
        m_shown = shown;
        endInsertRows();
        shown = kept; // the new rows are fresh; only the kept ones may show stale data
    }
    if (shown > 0)
        emit dataChanged(index(0), index(shown - 1));
    if (std::exchange(m_total, total) != total)
        emit totalChanged();
    // Comes last, when the window's rows are settled. The source may answer with a page later, and
    // its dataChanged runs sync again to show the words that arrived.
    if (m_source)
        m_source->showRows(m_first, m_size);
}

} // namespace mirvo::ui
