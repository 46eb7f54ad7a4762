/*
 * Runs the quiz as a loop over one batch: fetch cards, ask a random unmastered word, grade and
 * store the answer, pause, pick again. pickQuestion ends the batch once no word is below two
 * correct answers, and an empty fetch finishes the run. m_counts belongs to the current batch and
 * is cleared with it, while m_wrong and m_learned count on across batches. m_grading stays set
 * from an accepted answer until moveOn or a failed store, so a second answer cannot slip in
 * between.
 */
#include "learning/quizsession.h"

namespace mirvo::learning {

using namespace Qt::StringLiterals;

namespace {

// Two correct answers in a row make a word mastered for the run.
constexpr int masteredCount = 2;

} // namespace

QuizSession::QuizSession(QObject* parent)
    : ChoiceSession(parent)
{
    setPhase(Phase::Loading);
}

int QuizSession::mastered() const
{
    // A word not yet answered has no entry, and a wrong answer sets its entry back to 0, so counts
    // of 2, 1 and 0 give 1.
    return int(std::ranges::count_if(m_counts, [](int count) { return count >= masteredCount; }));
}

QString QuizSession::hint() const
{
    return phase() == Phase::Asking && countOf(currentId()) == 1 ? u"1 / 2 correct — one more to learn!"_s
                                                                 : u"0 / 2 correct"_s;
}

QString QuizSession::completeLine() const
{
    if (phase() == Phase::BatchComplete)
        return u"%1 words learned in this batch"_s.arg(m_batch.size());
    if (correctCount() == 0 && m_wrong == 0)
        return u"All words in this library are already learned!"_s;
    return u"Great job! You've learned all the words in this session."_s;
}

qint64 QuizSession::currentId() const
{
    return m_current >= 0 ? m_batch.at(m_current).id : -1;
}

QCoro::Task<> QuizSession::beginAsync()
{
    setPhase(Phase::Loading);
    std::optional<PracticeCards> batch = co_await startRun(practice().fetchNewCardsAsync(batchLimit));
    if (batch)
        startBatch(std::move(*batch));
}

QCoro::Task<> QuizSession::nextBatchAsync()
{
    // Error is accepted so that the fetch can be repeated from there. Loading is set before the
    // coroutine suspends, so a second call meanwhile returns here.
    if (phase() != Phase::BatchComplete && phase() != Phase::Error)
        co_return;
    setPhase(Phase::Loading);
    // The session may be destroyed while the fetch is suspended; no member may be touched
    // afterwards unless the guard still holds.
    const QPointer guard(this);
    PracticeCards batch = co_await practice().fetchNewCardsAsync(batchLimit);
    if (guard)
        startBatch(std::move(batch));
}

void QuizSession::startBatch(PracticeCards batch)
{
    m_batch = std::move(batch);
    m_counts.clear();
    emit countersChanged();
    if (m_batch.isEmpty()) {
        m_current = -1;
        clearQuestion();
        setPhase(Phase::Finished);
        return;
    }
    pickQuestion();
}

void QuizSession::pickQuestion()
{
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < m_batch.size(); ++i) {
        if (countOf(m_batch.at(i).id) < masteredCount)
            candidates.append(i);
    }
    // The word just asked is left out while another is open: with A and B open after A, B is
    // asked, but when only A is left it comes again.
    if (candidates.size() > 1 && m_lastAsked) {
        candidates.removeIf([this](qsizetype i) { return m_batch.at(i).id == *m_lastAsked; });
    }
    if (candidates.isEmpty()) {
        m_current = -1;
        clearQuestion();
        setPhase(Phase::BatchComplete);
        return;
    }
    m_current = candidates.at(m_random(candidates.size()));
    m_lastAsked = currentId();
    ask(m_batch.at(m_current), distractors);
    setPhase(Phase::Asking);
}

QCoro::Task<> QuizSession::answerAsync(QString text)
{
    if (phase() != Phase::Asking || answered() || m_grading)
        co_return;
    const qsizetype index = m_current;
    const qint64 id = currentId();
    PracticeCard copy = m_batch.at(index);
    // The state before the answer is kept, because choose and the counters change at once while
    // the store can still fail.
    const Tally before = tally();
    const int countBefore = countOf(id);
    const int wrongBefore = m_wrong;
    const int learnedBefore = m_learned;
    Grade grade = Grade::DontKnow;
    // From a count of 1, a right answer gives 2, grade Know and one more learned; a wrong one
    // gives 0, so two right answers are needed again.
    if (choose(text)) {
        const int count = ++m_counts[id];
        grade = count >= masteredCount ? Grade::Know : Grade::Recalled;
        if (grade == Grade::Know)
            ++m_learned;
    } else {
        m_counts[id] = 0;
        ++m_wrong;
    }
    emit countersChanged();
    emit questionChanged(); // the hint follows the new count

    const QPointer guard(this);
    m_grading = true;
    try {
        co_await storeRating(practice().rateCardAsync(id, int(grade), copy.reviewState()));
    } catch (...) {
        if (guard) {
            // Without clearing m_grading the reopened question would refuse every answer.
            m_grading = false;
            m_moveOnNow = false;
            m_counts[id] = countBefore;
            m_wrong = wrongBefore;
            m_learned = learnedBefore;
            reopen(before);
        }
        throw;
    }
    if (!guard)
        co_return;
    // The batch's copy follows the grades; its ease and interval stay as fetched.
    if (grade == Grade::DontKnow)
        copy.repetitions = 0;
    else if (countOf(id) < masteredCount)
        ++copy.repetitions;
    m_batch[index] = copy;

    if (!m_moveOnNow) {
        // moveOn raises the serial too: a wait started as 1 finds 2 after Enter and ends, instead
        // of skipping the question that is already showing.
        const int serial = ++m_waitSerial;
        m_waiting = true;
        co_await m_sleep(nextDelay);
        if (!guard || serial != m_waitSerial)
            co_return;
    }
    moveOn();
}

void QuizSession::moveOn()
{
    ++m_waitSerial;
    m_waiting = false;
    m_moveOnNow = false;
    m_grading = false;
    pickQuestion();
}

bool QuizSession::handleKey(int key, int modifiers)
{
    if (ChoiceSession::handleKey(key, modifiers))
        return true;
    if (!isPlain(modifiers) || !isEnter(key))
        return false;
    if (phase() == Phase::BatchComplete) {
        nextBatch();
        return true;
    }
    if (phase() != Phase::Asking || !answered() || !m_grading)
        return false;
    // During the wait the grade is stored, so the next question can come now. Before that the key
    // is only remembered, since a failed store must still be able to reopen this question.
    if (m_waiting)
        moveOn();
    else
        m_moveOnNow = true;
    return true;
}

void QuizSession::nextBatch()
{
    load([this] { return nextBatchAsync(); }, "fetching the next quiz batch");
}

} // namespace mirvo::learning
