#include "main/libraries/librarywords.h"

#include "store/learned.h"
#include "store/numberformat.h"
#include "store/pagebound.h"

namespace mirvo::ui {

using namespace Qt::StringLiterals;

LibraryWords::LibraryWords(QObject* parent)
    : QAbstractListModel(parent)
{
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
    return parent.isValid() ? 0 : int(m_words.size());
}

QVariant LibraryWords::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_words.size())
        return {};
    const Word& word = m_words.at(index.row());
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
            m_reloadQueued = false;
            reload();
        },
        Qt::QueuedConnection);
}

int LibraryWords::learnedCount() const
{
    return int(std::ranges::count(m_words, u"learned"_s, &Word::status));
}

QString LibraryWords::summary() const
{
    return u"%1 words · %2 learned"_s.arg(
        store::formatCount(m_words.size()), store::formatCount(learnedCount()));
}

QCoro::Task<> LibraryWords::reloadAsync()
{
    return store::LoadState::track(m_load, fetchAsync());
}

QCoro::Task<> LibraryWords::fetchAsync()
{
    const int load = ++m_loads;
    const qint64 libraryId = m_libraryId;
    const QString language = m_language;
    const QPointer guard(this);
    store::PageContext& context = page();
    store::DatabaseBridge* db = co_await context.openDatabase();
    const store::Rows rows
        = co_await db->select(u"SELECT w.*, p.repetitions FROM words w"
                              " LEFT JOIN progress p ON p.word_id = w.id AND p.language = $2"
                              " WHERE w.library_id = $1 ORDER BY w.id ASC"_s,
            libraryId, language);
    if (!guard || load != m_loads)
        co_return;
    QList<Word> words;
    words.reserve(rows.size());
    for (const store::Row& row : rows) {
        const int repetitions = row[u"repetitions"].toInt(); // no row: new
        const QString transcription = row[u"transcription"].toString();
        const QString english = row[u"word_en"].toString();
        words.append({
            .id = row[u"id"].toLongLong(),
            .english = english,
            .transcription = transcription.isEmpty() ? u"—"_s : transcription,
            .translation
            = context.translations().displayTranslation(english, row[u"word_ru"].toString(), language),
            .status = store::isLearned(repetitions) ? u"learned"_s
                : repetitions >= 1                  ? u"progress"_s
                                                    : u"new"_s,
        });
    }
    beginResetModel();
    m_words = std::move(words);
    endResetModel();
    emit wordsChanged();
}

QCoro::Task<> LibraryWords::deleteWordAsync(qint64 wordId)
{
    const QPointer guard(this);
    store::DatabaseBridge* db = co_await page().openDatabase();
    co_await db->execute(u"DELETE FROM progress WHERE word_id = $1"_s, wordId);
    co_await db->execute(u"DELETE FROM words WHERE id = $1"_s, wordId);
    if (guard)
        co_await reloadAsync();
}

QCoro::Task<> LibraryWords::resetProgressAsync()
{
    const qint64 libraryId = m_libraryId;
    const QPointer guard(this);
    store::DatabaseBridge* db = co_await page().openDatabase();
    co_await db->execute(
        u"DELETE FROM progress WHERE word_id IN (SELECT id FROM words WHERE library_id = $1)"_s, libraryId);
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

int WordWindow::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant WordWindow::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown || !m_source)
        return {};
    const int row = m_first + index.row();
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
    int shown = std::clamp(total - m_first, 0, m_size);
    if (shown < m_shown) {
        beginRemoveRows({}, shown, m_shown - 1);
        m_shown = shown;
        endRemoveRows();
    } else if (shown > m_shown) {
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
}

} // namespace mirvo::ui
