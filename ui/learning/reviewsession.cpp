/*
 * Walks once through the fetched cards by position: ask, grade, store, pause, then the next one,
 * until the position passes the last card. The position moves only after the grade is stored, so a
 * failure leaves the same card open. m_grading covers both the storing and the pause and turns
 * away further answers during them.
 */
#include "learning/reviewsession.h"

namespace mirvo::learning {

using namespace Qt::StringLiterals;

ReviewSession::ReviewSession(QObject* parent)
    : ChoiceSession(parent)
{
    setPhase(Phase::Loading);
}

QString ReviewSession::progressText() const
{
    // At the end the position equals the size, so the minimum keeps 20 cards at "20 / 20" instead
    // of "21 / 20"; an empty list gives "0 / 0".
    return u"%1 / %2"_s.arg(std::min(m_position + 1, m_cards.size())).arg(m_cards.size());
}

double ReviewSession::progress() const
{
    return m_cards.isEmpty() ? 0.0
                             : double(std::min(m_position + 1, m_cards.size())) / double(m_cards.size());
}

QString ReviewSession::finishedLine() const
{
    const QString ending = m_forgotten > 0
        ? u"%1 words were forgotten and returned to the learning queue."_s.arg(m_forgotten)
        : u"Everything is still in your memory!"_s;
    return u"You've reviewed %1 learned words. "_s.arg(m_cards.size()) + ending;
}

QCoro::Task<> ReviewSession::beginAsync()
{
    setPhase(Phase::Loading);
    std::optional<PracticeCards> cards = co_await startRun(practice().fetchLearnedCardsAsync(cardLimit));
    if (!cards)
        co_return;
    m_cards = std::move(*cards);
    showPosition(0);
}

void ReviewSession::showPosition(qsizetype position)
{
    m_position = position;
    // An empty list also ends here, as position 0 is already past it.
    if (position >= m_cards.size()) {
        clearQuestion();
        setPhase(Phase::Finished);
        return;
    }
    ask(m_cards.at(position), distractors);
    setPhase(Phase::Asking);
}

QCoro::Task<> ReviewSession::answerAsync(QString text)
{
    if (phase() != Phase::Asking || answered() || m_grading)
        co_return;
    const PracticeCard rated = card();
    const Tally before = tally();
    const int forgottenBefore = m_forgotten;
    const bool right = choose(text);
    if (!right) {
        ++m_forgotten;
        emit countersChanged();
    }
    const QPointer guard(this);
    m_grading = true;
    try {
        const Grade grade = right ? Grade::Know : Grade::DontKnow;
        co_await storeRating(practice().rateCardAsync(rated.id, int(grade), rated.reviewState()));
    } catch (...) {
        // The wrong answer is uncounted before the card reopens, or a second try would count it
        // twice.
        if (guard) {
            m_grading = false;
            m_forgotten = forgottenBefore;
            reopen(before);
        }
        throw;
    }
    if (!guard)
        co_return;
    co_await m_sleep(nextDelay);
    if (!guard)
        co_return;
    // Cleared before the next card is shown, because answerAsync refuses answers while it is set.
    m_grading = false;
    showPosition(m_position + 1);
}

} // namespace mirvo::learning
