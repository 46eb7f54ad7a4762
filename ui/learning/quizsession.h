#pragma once

#include "learning/choicesession.h"

#include <QHash>

namespace mirvo::learning {

// Quick quiz: batches of up to 20 unlearned words. A word is mastered for the run after
// two correct answers in a row; the first is graded Recalled, the second Know, which makes
// it learned. Phases: Loading, Asking, BatchComplete, Finished (the quiz is complete),
// Error. An answer whose grade cannot be stored is taken back: the question stays open.
class QuizSession : public mirvo::learning::ChoiceSession
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int wrong READ wrong NOTIFY countersChanged)
    Q_PROPERTY(int learned READ learned NOTIFY countersChanged)
    Q_PROPERTY(int mastered READ mastered NOTIFY countersChanged)
    Q_PROPERTY(int batchSize READ batchSize NOTIFY countersChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY questionChanged)
    Q_PROPERTY(QString completeLine READ completeLine NOTIFY phaseChanged)

public:
    explicit QuizSession(QObject* parent = nullptr);

    static constexpr int batchLimit = 20;
    static constexpr int distractors = 4;
    static constexpr std::chrono::milliseconds nextDelay{1200};

    [[nodiscard]] int wrong() const { return m_wrong; }
    [[nodiscard]] int learned() const { return m_learned; }
    [[nodiscard]] int mastered() const;
    [[nodiscard]] int batchSize() const { return int(m_batch.size()); }
    [[nodiscard]] QString hint() const;
    [[nodiscard]] QString completeLine() const;
    // The batch as it stands: its repetitions follow this run's grades.
    [[nodiscard]] const PracticeCards& batch() const { return m_batch; }

    QCoro::Task<> beginAsync() override;
    QCoro::Task<> answerAsync(QString text) override;
    QCoro::Task<> nextBatchAsync();

    Q_INVOKABLE void nextBatch();
    // As the base; Enter after an answer moves on without the wait, and at the batch's
    // end starts the next batch.
    bool handleKey(int key, int modifiers) override;

private:
    // The next question now; a wait still running ends without effect.
    void moveOn();
    [[nodiscard]] qint64 currentId() const;
    [[nodiscard]] int countOf(qint64 id) const { return m_counts.value(id, 0); }
    void startBatch(PracticeCards batch);
    void pickQuestion();

    PracticeCards m_batch;
    QHash<qint64, int> m_counts; // consecutive correct answers per word in this batch
    std::optional<qint64> m_lastAsked;
    qsizetype m_current = -1;
    bool m_grading = false;
    bool m_waiting = false; // the answer is stored; the next question follows the wait
    bool m_moveOnNow = false; // Enter came while the answer was being stored
    int m_waitSerial = 0; // tells a wait that a key moved on meanwhile
    int m_wrong = 0;
    int m_learned = 0;
};

} // namespace mirvo::learning
