#pragma once

#include "learning/choicesession.h"

namespace mirvo::learning {

// Learned review: up to 20 learned words, each asked once. A wrong answer grades DontKnow
// and sends the word back to learning. Phases: Loading, Asking, Finished, Error. An
// answer whose grade cannot be stored is taken back: the card stays open.
class ReviewSession : public mirvo::learning::ChoiceSession
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int forgotten READ forgotten NOTIFY countersChanged)
    Q_PROPERTY(int count READ count NOTIFY questionChanged)
    // "{position} / {count}", the position counted from 1, and the bar's fill.
    Q_PROPERTY(QString progressText READ progressText NOTIFY questionChanged)
    Q_PROPERTY(double progress READ progress NOTIFY questionChanged)
    Q_PROPERTY(QString finishedLine READ finishedLine NOTIFY phaseChanged)

public:
    explicit ReviewSession(QObject* parent = nullptr);

    static constexpr int cardLimit = 20;
    static constexpr int distractors = 3;
    static constexpr std::chrono::milliseconds nextDelay{1000};

    [[nodiscard]] int forgotten() const { return m_forgotten; }
    [[nodiscard]] int count() const { return int(m_cards.size()); }
    [[nodiscard]] QString progressText() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] QString finishedLine() const;

    QCoro::Task<> beginAsync() override;
    QCoro::Task<> answerAsync(QString text) override;

private:
    void showPosition(qsizetype position);

    PracticeCards m_cards;
    qsizetype m_position = 0;
    bool m_grading = false;
    int m_forgotten = 0;
};

} // namespace mirvo::learning
