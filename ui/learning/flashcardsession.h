#pragma once

#include "learning/practicesession.h"

namespace mirvo::learning {

// The flashcard mode: due cards in batches of up to 20, each turned by a click and rated
// DontKnow, Repeat or Know. Phases: Intro, Loading, Asking, BatchComplete, Finished (all
// done), Error. A rating that fails keeps the card, turned to its back, to be rated again.
class FlashcardSession : public mirvo::learning::PracticeSession
{
    Q_OBJECT
    QML_ELEMENT
    // Zeros until the counts have loaded.
    Q_PROPERTY(mirvo::learning::PracticeStats stats READ statsValue NOTIFY statsChanged)
    Q_PROPERTY(bool statsLoaded READ statsLoaded NOTIFY statsChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY statsChanged)
    Q_PROPERTY(mirvo::learning::PracticeCard card READ card NOTIFY cardChanged)
    Q_PROPERTY(QString translation READ translation NOTIFY cardChanged)
    // "{position} / {size}" of the card under review.
    Q_PROPERTY(QString counter READ counter NOTIFY cardChanged)
    Q_PROPERTY(bool revealed READ revealed NOTIFY revealedChanged)
    // A rating is being applied: the card fades out and takes no other rating.
    Q_PROPERTY(bool rating READ rating NOTIFY ratingChanged)
    Q_PROPERTY(int ratedCount READ ratedCount NOTIFY ratedCountChanged)
    Q_PROPERTY(QString reviewedLine READ reviewedLine NOTIFY ratedCountChanged)

public:
    explicit FlashcardSession(QObject* parent = nullptr);

    static constexpr std::chrono::milliseconds reportDelay{150};

    [[nodiscard]] const std::optional<PracticeStats>& stats() const { return m_stats; }
    [[nodiscard]] bool statsLoaded() const { return m_stats.has_value(); }
    [[nodiscard]] bool canStart() const { return !m_stats || m_stats->due > 0; }
    // The card under review; an empty one when there is none.
    [[nodiscard]] PracticeCard card() const;
    [[nodiscard]] QString translation() const { return card().translation; }
    [[nodiscard]] QString counter() const;
    [[nodiscard]] bool revealed() const { return m_revealed; }
    [[nodiscard]] bool rating() const { return m_rating; }
    [[nodiscard]] int ratedCount() const { return m_ratedCount; }
    [[nodiscard]] QString reviewedLine() const;

    QCoro::Task<> loadStatsAsync();
    // The intro with its counts.
    QCoro::Task<> beginAsync();
    QCoro::Task<> startReviewAsync();
    QCoro::Task<> rateAsync(Grade grade);
    QCoro::Task<> nextBatchAsync();

    // Loads the intro's counts.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void startReview();
    // Turns the card over, and back.
    Q_INVOKABLE void turn();
    // DontKnow, Repeat or Know; taken only while the back shows, once per card.
    Q_INVOKABLE void rate(mirvo::learning::PracticeSession::Grade grade);
    Q_INVOKABLE void nextBatch();
    // Space or Enter turns the card (and starts from the intro or the batch's end);
    // 1, 2, 3 rate DontKnow, Repeat, Know once the back shows.
    bool handleKey(int key, int modifiers) override;

signals:
    void statsChanged();
    void cardChanged();
    void revealedChanged();
    void ratingChanged();
    void ratedCountChanged();

private:
    [[nodiscard]] PracticeStats statsValue() const { return m_stats.value_or(PracticeStats()); }
    void setBatch(PracticeCards batch);
    void showCard(qsizetype index);
    void setRevealed(bool revealed);
    void setRating(bool rating);

    std::optional<PracticeStats> m_stats;
    PracticeCards m_batch;
    qsizetype m_index = 0;
    bool m_revealed = false;
    bool m_rating = false;
    int m_ratedCount = 0;
};

} // namespace mirvo::learning
