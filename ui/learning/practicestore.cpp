/*
 * Reads practice cards and counts from the database and writes ratings back. Progress is kept per
 * word and language, and ensureRows() creates missing rows before due or new cards are selected,
 * because those queries join on them. A rating passes through scheduleReview(), updates the
 * progress row and then adds to the day's activity. The queries copy the library and language
 * before their first wait, so a change of either midway can't mix two selections. The methods at
 * the end wrap the coroutines for QML.
 */
#include "learning/practicestore.h"

#include "store/learned.h"

#include <QSet>

namespace mirvo::learning {

using namespace Qt::StringLiterals;
using store::Clock;
using store::DatabaseBridge;
using store::dayKey;
using store::ExecResult;
using store::isLearned;
using store::learnedSql;
using store::notLearnedSql;
using store::Row;
using store::Rows;

ReviewState reviewStateOf(const Row& row)
{
    return {
        .repetitions = row[u"repetitions"].toInt(),
        .easeFactor = row[u"ease_factor"].toDouble(),
        .interval = row[u"interval"].toInt(),
    };
}

// The translation is not set here, since it depends on the language; cardsOf() fills it in.
PracticeCard PracticeCard::fromRow(const Row& row)
{
    const ReviewState state = reviewStateOf(row);
    PracticeCard card;
    card.id = row[u"id"].toLongLong();
    card.libraryId = row[u"library_id"].toLongLong();
    card.english = row[u"word_en"].toString();
    card.russian = row[u"word_ru"].toString();
    card.transcription = row[u"transcription"].toString();
    card.repetitions = state.repetitions;
    card.easeFactor = state.easeFactor;
    card.interval = state.interval;
    card.nextReview = row[u"next_review"].toString();
    return card;
}

QVariantList toVariantList(const PracticeCards& cards)
{
    QVariantList list;
    list.reserve(cards.size());
    for (const PracticeCard& card : cards)
        list.append(QVariant::fromValue(card));
    return list;
}

PracticeStore::PracticeStore(QObject* parent)
    : PageBound(parent)
{ }

// The clock is kept as a pointer and not owned, so it must outlive the store.
PracticeStore::PracticeStore(store::PageContext& page, std::optional<qint64> libraryId, QString language,
    const Clock& clock, QObject* parent)
    : PageBound(page, parent)
    , m_libraryId(libraryId)
    , m_language(std::move(language))
    , m_clock(&clock)
{ }

QVariant PracticeStore::libraryIdValue() const
{
    // Without a library this is an invalid QVariant, so that no id, not even 0, has to stand for
    // "none".
    return m_libraryId ? QVariant::fromValue(*m_libraryId) : QVariant();
}

void PracticeStore::setLibraryIdValue(const QVariant& id)
{
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    // Anything that is not a number unbinds the library: "12" binds library 12, while null,
    // undefined or "abc" give no library.
    setLibraryId(id.isValid() && !id.isNull() && ok ? std::optional(value) : std::nullopt);
}

void PracticeStore::setLibraryId(std::optional<qint64> libraryId)
{
    // Listeners reload on this signal, so it is sent only for a real change.
    if (libraryId == m_libraryId)
        return;
    m_libraryId = libraryId;
    emit libraryIdChanged();
}

void PracticeStore::setLanguage(const QString& language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit languageChanged();
}

QCoro::Task<> PracticeStore::ensureProgressRowsAsync()
{
    const std::optional<qint64> libraryId = boundLibrary();
    if (!libraryId)
        co_return; // nothing to select from
    const QString language = m_language;
    DatabaseBridge* db = co_await page().openDatabase();
    co_await ensureRows(*db, *libraryId, language);
}

// Gives every word of the library a progress row in the language. The language is taken by value
// so that it lives in the coroutine across its waits, while db is a reference and must stay valid
// until the end. With force, the insert runs even if the mark is already there.
QCoro::Task<> PracticeStore::ensureRows(DatabaseBridge& db, qint64 libraryId, QString language, bool force)
{
    // The mark goes first: a word added or a row removed after it drops it again, and
    // what came before is covered by the insert below. A mark already there means nothing
    // changed since the last check, and the check is skipped.
    const ExecResult marked = co_await db.execute(
        u"INSERT OR IGNORE INTO progress_complete (library_id, language) VALUES ($1, $2)"_s, libraryId,
        language);
    if (marked.rowsAffected == 0 && !force)
        co_return;
    // C++ does not allow co_await inside a catch handler, so the exception is kept and the cleanup
    // runs after the block.
    std::exception_ptr failure;
    try {
        // The guard keeps a call that finds every row present from writing anything.
        co_await db.execute(u"INSERT OR IGNORE INTO progress (word_id, language)"
                            " SELECT w.id, $2 FROM words w WHERE w.library_id = $1 AND NOT EXISTS"
                            " (SELECT 1 FROM progress p WHERE p.word_id = w.id AND p.language = $2)"_s,
            libraryId, language);
    } catch (...) {
        failure = std::current_exception();
    }
    // A mark left behind after a failed insert would make later calls without force skip the
    // check, and the words would stay without rows.
    if (failure) {
        try {
            co_await db.execute(u"DELETE FROM progress_complete WHERE library_id = $1 AND language = $2"_s,
                libraryId, language);
        } catch (const store::DatabaseError&) {
            // The first failure is the one to report.
        }
        std::rethrow_exception(failure);
    }
}

QCoro::Task<PracticeCards> PracticeStore::fetchDueCardsAsync()
{
    // Checked before tracking starts, so that a call without a library leaves the loading state
    // and the error alone.
    if (!boundLibrary())
        co_return PracticeCards(); // nothing to load
    co_return co_await store::LoadState::track(m_load, queryDueCards());
}

QCoro::Task<PracticeCards> PracticeStore::queryDueCards()
{
    const std::optional<qint64> libraryId = boundLibrary();
    if (!libraryId)
        co_return PracticeCards();
    const QString language = m_language;
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    co_await ensureRows(*db, *libraryId, language);
    // The oldest due cards come first, and RANDOM() only shuffles cards due at the same moment.
    // datetime('now') is UTC text such as "2024-01-31 08:00:00", so next_review has to be stored
    // in a form that sorts the same way.
    const Rows rows = co_await db->select(
        u"SELECT w.*, p.ease_factor, p.interval, p.repetitions, p.next_review FROM words w"
        " JOIN progress p ON w.id = p.word_id AND p.language = $2"
        " WHERE w.library_id = $1 AND p.next_review <= datetime('now')"
        " ORDER BY p.next_review ASC, RANDOM() LIMIT 20"_s,
        *libraryId, language);
    // cardsOf() and the members below need a live store, which may have been destroyed during the
    // waits.
    if (!guard)
        co_return PracticeCards();
    PracticeCards cards = cardsOf(rows, language);
    // A queue for a library or language no longer bound is returned, not kept.
    if (libraryId == m_libraryId && language == m_language) {
        m_dueCards = cards;
        emit dueCardsChanged();
    }
    co_return cards;
}

QCoro::Task<PracticeCards> PracticeStore::fetchNewCardsAsync(int limit)
{
    const std::optional<qint64> libraryId = boundLibrary();
    if (!libraryId)
        co_return PracticeCards();
    const QString language = m_language;
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    // The inner join below drops words without a progress row, and those are exactly the words
    // never practised.
    co_await ensureRows(*db, *libraryId, language);
    // The arguments bind by number, not by their order in the text: $2 is the limit and $3 the
    // language. arg() replaces only %1 and leaves the $ placeholders alone.
    const Rows rows = co_await db->select(
        u"SELECT w.*, p.ease_factor, p.interval, p.repetitions, p.next_review FROM words w"
        " JOIN progress p ON w.id = p.word_id AND p.language = $3"
        " WHERE w.library_id = $1 AND %1"
        " ORDER BY RANDOM() LIMIT $2"_s.arg(notLearnedSql()),
        *libraryId, limit, language);
    co_return guard ? cardsOf(rows, language) : PracticeCards();
}

QCoro::Task<PracticeCards> PracticeStore::fetchLearnedCardsAsync(int limit)
{
    if (!boundLibrary())
        co_return PracticeCards(); // nothing to load
    co_return co_await store::LoadState::track(m_load, queryLearnedCards(limit));
}

QCoro::Task<PracticeCards> PracticeStore::queryLearnedCards(int limit)
{
    const std::optional<qint64> libraryId = boundLibrary();
    if (!libraryId)
        co_return PracticeCards();
    const QString language = m_language;
    const QPointer guard(this);
    DatabaseBridge* db = co_await page().openDatabase();
    // No rows are created first: a word without one can't be learned, so the join loses nothing.
    // Words reviewed within the last 24 hours are left out; one rated at 10:00 comes back after
    // 10:00 the next day.
    const Rows rows = co_await db->select(
        u"SELECT w.*, p.ease_factor, p.interval, p.repetitions, p.next_review FROM words w"
        " JOIN progress p ON w.id = p.word_id AND p.language = $3"
        " WHERE w.library_id = $1 AND %1"
        " AND (p.last_review IS NULL OR p.last_review < datetime('now', '-1 day'))"
        " ORDER BY RANDOM() LIMIT $2"_s.arg(learnedSql()),
        *libraryId, limit, language);
    co_return guard ? cardsOf(rows, language) : PracticeCards();
}

// The new schedule is computed from the state passed in, not from the stored row, so card has to
// hold the values from before this rating.
QCoro::Task<> PracticeStore::rateCardAsync(qint64 wordId, int grade, ReviewState card)
{
    if (m_language.isEmpty())
        throw store::DatabaseError(u"no learner language is set"_s);
    const QString language = m_language;
    // Copied with the language before the first wait; nothing after the wait touches a member, so
    // the writes don't depend on the store still existing.
    const Clock* clock = m_clock;
    const ReviewStep step = scheduleReview(grade, card, clock->now());
    DatabaseBridge* db = co_await page().openDatabase();
    // This goes first: if it throws, the review is not added to the day's activity.
    co_await db->execute(u"UPDATE progress SET ease_factor = $1, interval = $2, repetitions = $3,"
                         " next_review = $4, last_review = datetime('now')"
                         " WHERE word_id = $5 AND language = $6"_s,
        step.state.easeFactor, step.state.interval, step.state.repetitions, step.nextReview, wordId,
        language);

    const QString today = dayKey(clock->now());
    // Only the rating that crosses the threshold counts. If three repetitions make a word learned,
    // going from 2 to 3 adds 1, and going from 3 to 4 adds 0.
    const int learned = isLearned(step.state.repetitions) && !isLearned(card.repetitions) ? 1 : 0;
    // The day's first rating inserts the row with one review; later ones hit the conflict on date
    // and add to it. This relies on date being unique in the table.
    co_await db->execute(
        u"INSERT INTO daily_activity (date, words_reviewed, words_learned) VALUES ($1, 1, $2)"
        " ON CONFLICT(date) DO UPDATE SET words_reviewed = words_reviewed + 1,"
        " words_learned = words_learned + $2"_s,
        today, learned);
}

QCoro::Task<PracticeStats> PracticeStore::getStatsAsync()
{
    const std::optional<qint64> libraryId = boundLibrary();
    if (!libraryId)
        co_return PracticeStats();
    const QString language = m_language;
    DatabaseBridge* db = co_await page().openDatabase();
    // One pass; words without a row count as due, since the row they get is due at once.
    const Rows rows
        = co_await db->select(u"SELECT COUNT(*) AS total, COUNT(p.id) AS present,"
                              " COALESCE(SUM(%1), 0) AS learned,"
                              " COALESCE(SUM(p.next_review <= datetime('now')), 0) AS due"
                              " FROM words w LEFT JOIN progress p ON p.word_id = w.id AND p.language = $2"
                              " WHERE w.library_id = $1"_s.arg(learnedSql()),
            *libraryId, language);
    // An aggregate without GROUP BY yields one row even for an empty library, where SUM is null
    // and COALESCE makes it 0.
    const Row& counts = rows.first();
    PracticeStats stats;
    stats.total = counts[u"total"].toLongLong();
    stats.learned = counts[u"learned"].toLongLong();
    // COUNT(p.id) skips words whose join found no row. With 50 words, 42 rows and 5 of them due, 8
    // are missing and the due count becomes 13.
    const qint64 missing = stats.total - counts[u"present"].toLongLong();
    stats.due = counts[u"due"].toLongLong() + missing;
    // Forced because the rows are known to be missing, even if the mark says the library is
    // complete; without force the call would stop at that mark.
    if (missing > 0)
        co_await ensureRows(*db, *libraryId, language, /*force=*/true);
    co_return stats;
}

QCoro::Task<QStringList> PracticeStore::fetchAnswerPoolAsync()
{
    const std::optional<qint64> libraryId = boundLibrary();
    if (!libraryId)
        co_return QStringList();
    const QString language = m_language;
    // Taken before the wait, so the loop below reads no member of the store.
    store::PageContext& context = page();
    DatabaseBridge* db = co_await context.openDatabase();
    const Rows rows
        = co_await db->select(u"SELECT word_en, word_ru FROM words WHERE library_id = $1"_s, *libraryId);
    QStringList pool;
    QSet<QString> seen;
    for (const store::Row& row : rows) {
        QString text = context.translations().displayTranslation(
            row[u"word_en"].toString(), row[u"word_ru"].toString(), language);
        // Different words can share a translation, and the pool must not offer the same answer
        // twice. The order of first appearance is kept.
        if (!seen.contains(text)) {
            seen.insert(text);
            pool.append(std::move(text));
        }
    }
    co_return pool;
}

QString PracticeStore::displayTranslation(const PracticeCard& card)
{
    // Uses the language bound now, whereas cardsOf() uses the one its rows were queried with.
    return page().translations().displayTranslation(card.english, card.russian, m_language);
}

// The language is passed in rather than read from m_language, which may have changed while the
// query ran; the translations then match the progress values beside them.
PracticeCards PracticeStore::cardsOf(const Rows& rows, const QString& language)
{
    store::TranslationLookup& translations = page().translations();
    PracticeCards cards;
    cards.reserve(rows.size());
    for (const Row& row : rows) {
        PracticeCard card = PracticeCard::fromRow(row);
        card.translation = translations.displayTranslation(card.english, card.russian, language);
        cards.append(std::move(card));
    }
    return cards;
}

QCoro::QmlTask PracticeStore::ensureProgressRows()
{
    return forQml(ensureProgressRowsAsync());
}

QCoro::QmlTask PracticeStore::fetchDueCards()
{
    return forQml(cardsForQml(fetchDueCardsAsync()));
}

QCoro::QmlTask PracticeStore::fetchNewCards(int limit)
{
    return forQml(cardsForQml(fetchNewCardsAsync(limit)));
}

QCoro::QmlTask PracticeStore::fetchLearnedCards(int limit)
{
    return forQml(cardsForQml(fetchLearnedCardsAsync(limit)));
}

QCoro::QmlTask PracticeStore::rateCard(const PracticeCard& card, int grade)
{
    // The card carries its own scheduling state, so QML should pass it as fetched.
    return forQml(rateCardAsync(card.id, grade, card.reviewState()));
}

QCoro::QmlTask PracticeStore::getStats()
{
    return forQml(getStatsAsync());
}

// Takes the task by value to keep it alive while it is awaited; a failure inside it passes on to
// the caller.
QCoro::Task<QVariantList> PracticeStore::cardsForQml(QCoro::Task<PracticeCards> cards)
{
    co_return toVariantList(co_await std::move(cards));
}

} // namespace mirvo::learning
