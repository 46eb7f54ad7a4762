/*
 * Takes the learner through batches of due cards: turn a card, rate it, move to the next. The
 * phase directs everything, from Intro through Loading to Asking, then BatchComplete and Loading
 * again, or Finished when no card is due. The plain methods pass their coroutine to load or run,
 * and the coroutines check the phase themselves before acting. After an await they test a guard
 * pointer, since the session may have been destroyed meanwhile.
 */
#include "learning/flashcardsession.h"

namespace mirvo::learning {

using namespace Qt::StringLiterals;

FlashcardSession::FlashcardSession(QObject* parent)
    : PracticeSession(parent)
{
    setPhase(Phase::Intro);
}

PracticeCard FlashcardSession::card() const
{
    // An empty card stands in while no batch is loaded, so bindings can read it at any time.
    return m_index < m_batch.size() ? m_batch.at(m_index) : PracticeCard();
}

QString FlashcardSession::counter() const
{
    return u"%1 / %2"_s.arg(m_index + 1).arg(m_batch.size());
}

QString FlashcardSession::reviewedLine() const
{
    return u"%1 cards reviewed"_s.arg(m_ratedCount);
}

QCoro::Task<> FlashcardSession::loadStatsAsync()
{
    const QPointer guard(this);
    const PracticeStats stats = co_await practice().getStatsAsync();
    if (!guard)
        co_return;
    m_stats = stats;
    emit statsChanged();
}

QCoro::Task<> FlashcardSession::beginAsync()
{
    setPhase(Phase::Intro);
    co_await loadStatsAsync();
}

QCoro::Task<> FlashcardSession::startReviewAsync()
{
    if (phase() == Phase::Loading)
        co_return;
    setPhase(Phase::Loading);
    const QPointer guard(this);
    PracticeCards batch = co_await practice().fetchDueCardsAsync();
    if (!guard)
        co_return;
    setBatch(std::move(batch));
    setPhase(m_batch.isEmpty() ? Phase::Finished : Phase::Asking);
}

// Accepts a rating only for a turned card that is not being rated already. The rating flag stays
// set across the awaits, which keeps a second key press or click from storing the same card twice.
QCoro::Task<> FlashcardSession::rateAsync(Grade grade)
{
    if (phase() != Phase::Asking || !m_revealed || m_rating
        || (grade != Grade::DontKnow && grade != Grade::Repeat && grade != Grade::Know))
        co_return;
    setRating(true);
    const QPointer guard(this);
    // A copy, so the card being stored does not depend on the index or batch after the pause.
    const PracticeCard rated = card();
    try {
        co_await m_sleep(reportDelay);
        if (!guard)
            co_return;
        setRevealed(false);
        co_await storeRating(practice().rateCardAsync(rated.id, int(grade), rated.reviewState()));
    } catch (...) {
        if (guard) { // the card's back shows again, to be rated again
            setRating(false);
            setRevealed(true);
        }
        throw;
    }
    if (!guard)
        co_return;
    // Counted only once the rating is stored, so a failed attempt that is repeated counts once.
    ++m_ratedCount;
    emit ratedCountChanged();
    if (m_index + 1 < m_batch.size()) {
        showCard(m_index + 1);
        setRating(false);
        co_return;
    }
    std::exception_ptr failure; // the rating is stored: the batch ends either way
    try {
        co_await loadStatsAsync();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    setRating(false);
    setPhase(Phase::BatchComplete);
    // Thrown on only after the phase has moved, so the failure is still reported but the last card
    // can't be rated again.
    if (failure)
        std::rethrow_exception(failure);
}

// Also accepted after an error, as a retry. Cards and counts are fetched side by side, and nothing
// is replaced until both have arrived, so a failure leaves the old batch and counts in place.
QCoro::Task<> FlashcardSession::nextBatchAsync()
{
    if (phase() != Phase::BatchComplete && phase() != Phase::Error)
        co_return;
    setPhase(Phase::Loading);
    const QPointer guard(this);
    PracticeStore& store = practice();
    QCoro::Task<PracticeCards> fetching = store.fetchDueCardsAsync();
    QCoro::Task<PracticeStats> counting = store.getStatsAsync();
    PracticeCards batch = co_await std::move(fetching);
    const PracticeStats stats = co_await std::move(counting);
    if (!guard)
        co_return;
    m_stats = stats;
    emit statsChanged();
    setBatch(std::move(batch));
    setPhase(m_batch.isEmpty() ? Phase::Finished : Phase::Asking);
}

void FlashcardSession::begin()
{
    load([this] { return beginAsync(); }, "loading the flashcard counts");
}

void FlashcardSession::startReview()
{
    load([this] { return startReviewAsync(); }, "fetching the due cards");
}

void FlashcardSession::turn()
{
    if (phase() == Phase::Asking && !m_rating)
        setRevealed(!m_revealed);
}

void FlashcardSession::rate(Grade grade)
{
    run(rateAsync(grade), "rating a flashcard");
}

void FlashcardSession::nextBatch()
{
    load([this] { return nextBatchAsync(); }, "fetching the next batch");
}

bool FlashcardSession::handleKey(int key, int modifiers)
{
    if (PracticeSession::handleKey(key, modifiers))
        return true;
    if (!isPlain(modifiers))
        return false;
    const bool turnKey = key == Qt::Key_Space || isEnter(key);
    switch (phase()) {
    case Phase::Intro:
        if (!turnKey || !canStart())
            return false;
        startReview();
        return true;
    case Phase::BatchComplete:
        if (!turnKey)
            return false;
        nextBatch();
        return true;
    case Phase::Asking:
        break;
    default:
        return false;
    }
    // While a rating is under way the key is left unhandled, not swallowed.
    if (m_rating)
        return false;
    if (turnKey) {
        turn();
        return true;
    }
    // In key order: 1 is DontKnow, 2 is Repeat and 3 is Know, and they work only once the card is
    // turned.
    static constexpr Grade grades[] = {Grade::DontKnow, Grade::Repeat, Grade::Know};
    const std::optional<int> index = digitIndex(key, int(std::size(grades)));
    if (!index || !m_revealed)
        return false;
    rate(grades[*index]);
    return true;
}

void FlashcardSession::setBatch(PracticeCards batch)
{
    m_batch = std::move(batch);
    showCard(0);
}

// Hides the back before announcing the card, so the new answer is not shown for a moment. The
// signal is sent even for an unchanged index, because a new batch also starts at 0.
void FlashcardSession::showCard(qsizetype index)
{
    m_index = index;
    setRevealed(false);
    emit cardChanged();
}

void FlashcardSession::setRevealed(bool revealed)
{
    // exchange stores the new value and returns the old one, so the signal is sent only on a real
    // change.
    if (std::exchange(m_revealed, revealed) != revealed)
        emit revealedChanged();
}

void FlashcardSession::setRating(bool rating)
{
    if (std::exchange(m_rating, rating) != rating)
        emit ratingChanged();
}

} // namespace mirvo::learning
