#pragma once

#include "learning/practicesession.h"

#include <optional>
#include <QStringList>
#include <QVariantList>

namespace mirvo::learning {

// One answer of a question as its button shows it.
struct PracticeChoice
{
    Q_GADGET
    QML_VALUE_TYPE(practiceChoice)
    Q_PROPERTY(QString text MEMBER text)
    // "open" before the answer, then "correct", "wrong" (the chosen wrong text) or "muted".
    Q_PROPERTY(QString state MEMBER state)

public:
    QString text;
    QString state;

    friend bool operator==(const PracticeChoice&, const PracticeChoice&) = default;
};

// The correct text and up to `distractors` other texts of the pool, in random order.
[[nodiscard]] QStringList buildChoices(
    const QString& correct, const QStringList& pool, int distractors, const store::Random& random);

// What the two multiple-choice modes share: the answer pool, the question's word and
// choices, one answer per question, and the correct and streak counters.
class ChoiceSession : public mirvo::learning::PracticeSession
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString word READ word NOTIFY questionChanged)
    Q_PROPERTY(QString transcription READ transcription NOTIFY questionChanged)
    // practiceChoice values, in the order shown.
    Q_PROPERTY(QVariantList choices READ choicesValue NOTIFY questionChanged)
    Q_PROPERTY(bool answered READ answered NOTIFY questionChanged)
    Q_PROPERTY(int correct READ correctCount NOTIFY countersChanged)
    Q_PROPERTY(int streak READ streak NOTIFY countersChanged)
    Q_PROPERTY(int bestStreak READ bestStreak NOTIFY countersChanged)

public:
    using PracticeSession::PracticeSession;

    [[nodiscard]] QString word() const { return m_card.english; }
    [[nodiscard]] QString transcription() const { return m_card.transcription; }
    [[nodiscard]] QList<PracticeChoice> choices() const;
    [[nodiscard]] const QStringList& choiceTexts() const { return m_choices; }
    [[nodiscard]] bool answered() const { return m_chosen.has_value(); }
    [[nodiscard]] int correctCount() const { return m_correct; }
    [[nodiscard]] int streak() const { return m_streak; }
    [[nodiscard]] int bestStreak() const { return m_bestStreak; }

    virtual QCoro::Task<> beginAsync() = 0;
    virtual QCoro::Task<> answerAsync(QString text) = 0;

    Q_INVOKABLE void begin();
    Q_INVOKABLE void answer(const QString& text);
    // 1 to the number of choices picks that choice while the question is open.
    bool handleKey(int key, int modifiers) override;

signals:
    void questionChanged();
    void countersChanged();

protected:
    // Shows a card with choices from the pool.
    void ask(PracticeCard card, int distractors);
    void clearQuestion();
    // Records the choice; whether it is correct. Counts correct answers and the streak.
    bool choose(const QString& text);
    struct Tally
    {
        int correct = 0;
        int streak = 0;
        int bestStreak = 0;
    };
    [[nodiscard]] Tally tally() const { return {m_correct, m_streak, m_bestStreak}; }
    // Takes a choice back: the question is open again with the counters as they were.
    void reopen(const Tally& before);
    // The run's first cards, fetched side by side with the answer pool, which it keeps;
    // none when the session went meanwhile.
    QCoro::Task<std::optional<PracticeCards>> startRun(QCoro::Task<PracticeCards> fetching);
    [[nodiscard]] const PracticeCard& card() const { return m_card; }

private:
    [[nodiscard]] QVariantList choicesValue() const;

    QStringList m_pool;
    PracticeCard m_card;
    QString m_correctText;
    QStringList m_choices;
    std::optional<QString> m_chosen;
    int m_correct = 0;
    int m_streak = 0;
    int m_bestStreak = 0;
};

} // namespace mirvo::learning
