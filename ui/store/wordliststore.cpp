/*
 * Plans and carries out the import of a read word list into a library, and exports a library as
 * CSV. Plan and import run alike: the coroutine checks the list, fetches the built-in fills and
 * hands a job to a database transaction, where selectNew drops the words already there. Results
 * come back through objects the job and the coroutine share, and the coroutine touches them again
 * after the transaction has been awaited. A list or library that cannot be used is reported by
 * throwing WordListError.
 */
#include "store/wordliststore.h"

#include "store/builtindata.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace mirvo::store {

using namespace Qt::StringLiterals;

namespace {

struct BuiltinFill
{
    QString translation;
    QString transcription;
};
using FillMap = QHash<QString, BuiltinFill>;

// The built-in translation (in `language`) and transcription of each built-in English
// word, by wordKey. Built once per language and shared; safe on any thread.
std::shared_ptr<const FillMap> builtinFill(const QString& language)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const FillMap>> maps;
    // Held while the map is built, so a second caller for the same language waits and then finds
    // it rather than building its own. A map does not change once it is stored, so callers read it
    // without the lock.
    const QMutexLocker lock(&mutex);
    if (auto known = maps.value(language))
        return known;
    auto map = std::make_shared<FillMap>();
    for (const BuiltinLibrary& library : builtinLibraries()) {
        for (const BuiltinWord& word : library.words) {
            // The first library with a non-empty value wins; later ones fill only gaps.
            BuiltinFill& fill = (*map)[wordKey(word.en)];
            if (fill.transcription.isEmpty())
                fill.transcription = word.tr;
            if (language == u"ru" && fill.translation.isEmpty())
                fill.translation = word.ru;
        }
    }
    if (language != u"ru") {
        for (const QList<TranslationEntry>& table : translationTables(language)) {
            for (const TranslationEntry& entry : table) {
                // find and not operator[]: a text that no built-in word has must not add an entry.
                auto it = map->find(wordKey(entry.en));
                if (it != map->end() && it->translation.isEmpty())
                    it->translation = entry.translation;
            }
        }
    }
    maps.insert(language, map);
    return map;
}

// What the list itself says is kept; only empty fields are filled, and a word that is not built in
// stays as it is.
void fillIn(WordListRow& row, const FillMap& fill)
{
    if (!row.translation.isEmpty() && !row.transcription.isEmpty())
        return;
    const auto it = fill.constFind(wordKey(row.english));
    if (it == fill.cend())
        return;
    if (row.translation.isEmpty())
        row.translation = it->translation;
    if (row.transcription.isEmpty())
        row.transcription = it->transcription;
}

QList<RefusedLine> firstRefused(const WordList& list)
{
    return list.refused.first(std::min(list.refused.size(), WORD_LIST_REFUSED_SHOWN));
}

void checkReadable(const WordList& list)
{
    if (!list.ok())
        throw WordListError(list.error);
}

// The library a list may go into; throws when it is missing or built in.
void checkCustomLibrary(DatabaseBridge::Connection& db, qint64 libraryId)
{
    const Rows rows = db.select(u"SELECT is_custom FROM libraries WHERE id = $1"_s, {libraryId});
    if (rows.isEmpty())
        throw WordListError(u"The library no longer exists."_s);
    if (rows.first()[u"is_custom"].toLongLong() != 1)
        throw WordListError(u"Words cannot be imported into a built-in library."_s);
}

// Without a library the set is empty, so the list is checked only against itself.
QSet<QString> storedKeys(DatabaseBridge::Connection& db, std::optional<qint64> libraryId)
{
    QSet<QString> keys;
    if (!libraryId)
        return keys;
    const Rows rows = db.select(u"SELECT word_en FROM words WHERE library_id = $1"_s, {*libraryId});
    keys.reserve(rows.size());
    for (const Row& row : rows)
        keys.insert(wordKey(row.values().first().toString()));
    return keys;
}

// The rows that are new to the library, in file order and filled in, and how many
// were duplicates.
struct Selection
{
    QList<WordListRow> rows;
    qsizetype duplicates = 0;
};

// keys is a copy that grows with each new row, so a repeat inside the list counts as a duplicate
// too, and the first one is kept. With "pear" stored, the rows "Apple", "apple", "pear" give one
// row and two duplicates. keep limits only the rows returned: counting goes on to the end of the
// list.
Selection selectNew(const WordList& list, QSet<QString> keys, const FillMap& fill, qsizetype keep)
{
    Selection selection;
    selection.rows.reserve(std::min(keep, list.rows.size()));
    keys.reserve(keys.size() + list.rows.size());
    for (const WordListRow& row : list.rows) {
        const qsizetype before = keys.size();
        keys.insert(wordKey(row.english));
        if (keys.size() == before) {
            ++selection.duplicates;
            continue;
        }
        if (selection.rows.size() < keep) {
            selection.rows.append(row);
            fillIn(selection.rows.last(), fill);
        }
    }
    return selection;
}

// The jobs run on the database thread. They are made here, outside the coroutines: GCC 12
// mishandles a lambda with captures inside a co_await expression.
using Job = std::function<void(DatabaseBridge::Connection&)>;

// The job holds its data through shared pointers, so nothing it uses depends on the coroutine's
// frame. It only reads from the database.
Job planJob(std::shared_ptr<const WordList> list, std::shared_ptr<WordListPlan> plan,
    std::shared_ptr<const FillMap> fill, std::optional<qint64> libraryId)
{
    return [list, plan, fill, libraryId](DatabaseBridge::Connection& connection) {
        if (libraryId)
            checkCustomLibrary(connection, *libraryId);
        const Selection selection
            = selectNew(*list, storedKeys(connection, libraryId), *fill, WORD_LIST_PREVIEW_ROWS);
        plan->duplicates = selection.duplicates;
        // The preview stops at WORD_LIST_PREVIEW_ROWS, so the total comes from the duplicate
        // count: 100 rows with 12 duplicates leave 88.
        plan->toImport = list->rows.size() - selection.duplicates;
        plan->preview = selection.rows;
    };
}

// Stored keys are read in the same transaction that inserts, and the library is settled before
// either: by id, else by name among the custom ones, else a new one.
Job importJob(std::shared_ptr<const WordList> list, std::shared_ptr<WordListImport> outcome,
    std::shared_ptr<const FillMap> fill, WordListTarget target, std::shared_ptr<WordListProgress> progress)
{
    return [list, outcome, fill, target, progress](DatabaseBridge::Connection& connection) {
        std::optional<qint64> libraryId = target.libraryId;
        QString name = target.libraryName.trimmed();
        if (libraryId) {
            checkCustomLibrary(connection, *libraryId);
            const Rows rows = connection.select(u"SELECT name FROM libraries WHERE id = $1"_s, {*libraryId});
            name = rows.first()[u"name"].toString();
        } else {
            // A name already in use adds to that library; the lowest id is taken when several
            // share it.
            const Rows rows = connection.select(
                u"SELECT id FROM libraries WHERE name = $1 AND is_custom = 1 ORDER BY id LIMIT 1"_s, {name});
            if (!rows.isEmpty())
                libraryId = rows.first()[u"id"].toLongLong();
        }
        const Selection selection
            = selectNew(*list, storedKeys(connection, libraryId), *fill, list->rows.size());
        outcome->libraryName = name;
        outcome->duplicates = selection.duplicates;
        // Set before the first insert, so stored counts up against a known total.
        progress->total = selection.rows.size();
        if (selection.rows.isEmpty()) {
            // 0 stands for no library: the name matched none and none was made.
            outcome->libraryId = libraryId.value_or(0);
            return; // nothing new: not even the library is made
        }
        if (!libraryId) {
            libraryId
                = connection.execute(u"INSERT INTO libraries (name, is_custom) VALUES ($1, 1)"_s, {name})
                      .lastInsertId;
            outcome->libraryCreated = true;
        }
        outcome->libraryId = *libraryId;
        const QString insert
            = u"INSERT INTO words (library_id, word_en, word_ru, transcription) VALUES ($1, $2, $3, $4)"_s;
        for (const WordListRow& row : selection.rows) {
            // An empty transcription is passed as a null QVariant, not as an empty string.
            const QVariant transcription
                = row.transcription.isEmpty() ? QVariant() : QVariant(row.transcription);
            const qint64 id
                = connection.execute(insert, {*libraryId, row.english, row.translation, transcription})
                      .lastInsertId;
            // Still empty after the built-in fill; the id lets the caller find the stored word
            // again.
            if (row.translation.isEmpty())
                outcome->untranslated.append({id, row.english});
            ++progress->stored;
        }
        outcome->imported = selection.rows.size();
    };
}

// Outside the coroutine: GCC 12 mishandles braced lists inside one.
QList<WordListRow> exportRows(const Rows& words, const QString& language, TranslationLookup& lookup)
{
    QList<WordListRow> rows;
    rows.reserve(words.size());
    for (const Row& word : words) {
        const QVariantList& values = word.values();
        // Positions follow the column order of the SELECT in exportLibraryCsv, so the two must
        // change together.
        const QString en = values.at(0).toString();
        rows.append(
            {en, lookup.displayTranslation(en, values.at(1).toString(), language), values.at(2).toString()});
    }
    return rows;
}

} // namespace

// A missing setting and an empty one both mean "ru".
QCoro::Task<QString> learnerLanguage(DatabaseBridge& db)
{
    const Rows rows = co_await db.select(u"SELECT value FROM settings WHERE key = 'target_language'"_s);
    const QString language = rows.isEmpty() ? QString() : rows.first()[u"value"].toString();
    co_return language.isEmpty() ? u"ru"_s : language;
}

QCoro::Task<WordListPlan> planWordListImport(
    DatabaseBridge& db, WordList list, std::optional<qint64> libraryId, QString language)
{
    checkReadable(list);
    auto shared = std::make_shared<const WordList>(std::move(list));
    auto plan = std::make_shared<WordListPlan>();
    Job job = planJob(shared, plan, builtinFill(language), libraryId);
    co_await db.transaction(std::move(job));
    // The job has finished by now, so plan can be written here without a lock.
    plan->encoding = shared->encoding;
    plan->separator = separatorName(shared->separator);
    plan->headerSkipped = shared->headerSkipped;
    plan->refused = shared->refused.size();
    plan->firstRefused = firstRefused(*shared);
    co_return std::move(*plan);
}

QCoro::Task<WordListImport> importWordList(DatabaseBridge& db, WordList list, WordListTarget target,
    QString language, std::shared_ptr<WordListProgress> progress)
{
    checkReadable(list);
    // Checked before any database work; a library given by id brings its own name.
    if (!target.libraryId && target.libraryName.trimmed().isEmpty())
        throw WordListError(u"The library needs a name."_s);
    auto shared = std::make_shared<const WordList>(std::move(list));
    auto outcome = std::make_shared<WordListImport>();
    // Without a progress object from the caller the job gets one of its own, so it can write to it
    // unchecked.
    Job job = importJob(shared, outcome, builtinFill(language), std::move(target),
        progress ? std::move(progress) : std::make_shared<WordListProgress>());
    co_await db.transaction(std::move(job));
    outcome->refused = shared->refused.size();
    outcome->firstRefused = firstRefused(*shared);
    co_return std::move(*outcome);
}

// db and lookup are references used after a suspension, so the caller must keep both alive until
// the task ends.
QCoro::Task<QByteArray> exportLibraryCsv(
    DatabaseBridge& db, qint64 libraryId, QString language, TranslationLookup& lookup)
{
    // Tells a missing library from an empty one, which exports as the header line alone.
    const Rows library = co_await db.select(u"SELECT id FROM libraries WHERE id = $1"_s, libraryId);
    if (library.isEmpty())
        throw WordListError(u"The library no longer exists."_s);
    const Rows words = co_await db.select(
        u"SELECT word_en, word_ru, transcription FROM words WHERE library_id = $1 ORDER BY id"_s, libraryId);
    co_return writeWordListCsv(exportRows(words, language, lookup));
}

QString importSummary(const WordListImport& outcome)
{
    // One arg call fills all places at once, so a %1 in the library name stays as text and is not
    // filled in again.
    QString text = u"Imported %1 words into %2 (%3 duplicates skipped, %4 lines refused)"_s.arg(
        QString::number(outcome.imported), outcome.libraryName, QString::number(outcome.duplicates),
        QString::number(outcome.refused));
    for (const RefusedLine& line : outcome.firstRefused)
        text += u"\n  line %1: %2: %3"_s.arg(QString::number(line.line), line.reason, line.text);
    // With 14 refused and 10 shown, this adds "... and 4 more".
    if (outcome.refused > outcome.firstRefused.size())
        text += u"\n  ... and %1 more"_s.arg(QString::number(outcome.refused - outcome.firstRefused.size()));
    return text;
}

} // namespace mirvo::store
