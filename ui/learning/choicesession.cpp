/*
 * Keeps the state of one multiple-choice question at a time and the counters that run across
 * questions. A derived session first awaits startRun, which stores the answer pool, then calls ask
 * for each card and choose for each answer; without the pool a question would offer only its
 * correct text. Buttons and number keys both end in the derived answerAsync.
 */
#include "learning/choicesession.h"

namespace mirvo::learning {

using namespace Qt::StringLiterals;

// The first shuffle decides which distractors are taken, the second hides the position of the
// correct text. Pool entries equal to it are dropped, so it appears exactly once. A small pool
// gives fewer choices: two others with three distractors wanted make three in all.
QStringList buildChoices(
    const QString& correct, const QStringList& pool, int distractors, const store::Random& random)
{
    QStringList candidates;
    for (const QString& text : pool) {
        if (text != correct)
            candidates.append(text);
    }
    store::shuffle(candidates, random);
    QStringList choices{correct};
    choices.append(candidates.mid(0, distractors));
    store::shuffle(choices, random);
    return choices;
}

QList<PracticeChoice> ChoiceSession::choices() const
{
    QList<PracticeChoice> entries;
    for (const QString& text : m_choices) {
        QString state = u"open"_s;
        // The correct text is tested first, so it is marked whether or not it was chosen. With A
        // correct and B chosen, A, B and C become "correct", "wrong" and "muted".
        if (m_chosen)
            state = text == m_correctText ? u"correct"_s : text == *m_chosen ? u"wrong"_s : u"muted"_s;
        entries.append({text, state});
    }
    return entries;
}

QVariantList ChoiceSession::choicesValue() const
{
    QVariantList entries;
    for (const PracticeChoice& choice : choices())
        entries.append(QVariant::fromValue(choice));
    return entries;
}

void ChoiceSession::begin()
{
    load([this] { return beginAsync(); }, "starting a multiple-choice run");
}

void ChoiceSession::answer(const QString& text)
{
    run(answerAsync(text), "grading an answer");
}

bool ChoiceSession::handleKey(int key, int modifiers)
{
    if (PracticeSession::handleKey(key, modifiers))
        return true;
    if (!isPlain(modifiers))
        return false;
    if (phase() != Phase::Asking || answered())
        return false;
    const std::optional<int> index = digitIndex(key, int(m_choices.size()));
    if (!index)
        return false;
    answer(m_choices.at(*index));
    return true;
}

QCoro::Task<std::optional<PracticeCards>> ChoiceSession::startRun(QCoro::Task<PracticeCards> fetching)
{
    const QPointer guard(this);
    // Started before the first await, so both fetches overlap. The pool is stored only after both
    // have succeeded and the session still exists.
    QCoro::Task<QStringList> pooling = practice().fetchAnswerPoolAsync();
    PracticeCards cards = co_await std::move(fetching);
    QStringList pool = co_await std::move(pooling);
    if (!guard)
        co_return std::nullopt;
    m_pool = std::move(pool);
    co_return cards;
}

void ChoiceSession::ask(PracticeCard card, int distractors)
{
    m_card = std::move(card);
    m_correctText = m_card.translation;
    m_choices = buildChoices(m_correctText, m_pool, distractors, m_random);
    m_chosen.reset();
    emit questionChanged();
}

void ChoiceSession::clearQuestion()
{
    m_card = PracticeCard();
    m_choices.clear();
    m_chosen.reset();
    emit questionChanged();
}

// Does not check for an earlier answer, so callers must call it once per question or the counters
// move twice.
bool ChoiceSession::choose(const QString& text)
{
    m_chosen = text;
    const bool right = text == m_correctText;
    if (right) {
        ++m_correct;
        m_bestStreak = std::max(m_bestStreak, ++m_streak);
    } else {
        m_streak = 0;
    }
    emit questionChanged();
    emit countersChanged();
    return right;
}

} // namespace mirvo::learning

namespace mirvo::learning {

// Needs a tally taken before choose, because a wrong answer sets the streak to 0 and the old value
// can't be worked out afterwards.
void ChoiceSession::reopen(const Tally& before)
{
    m_chosen.reset();
    m_correct = before.correct;
    m_streak = before.streak;
    m_bestStreak = before.bestStreak;
    emit questionChanged();
    emit countersChanged();
}

} // namespace mirvo::learning
