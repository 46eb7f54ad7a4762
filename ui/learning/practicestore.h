#pragma once

#include "learning/scheduler.h"
#include "store/clock.h"
#include "store/loadstate.h"
#include "store/pagebound.h"

#include <optional>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>
#include <QVariantMap>

namespace mirvo::learning {

struct PracticeStats
{
    Q_GADGET
    Q_PROPERTY(qint64 total MEMBER total)
    Q_PROPERTY(qint64 learned MEMBER learned)
    Q_PROPERTY(qint64 due MEMBER due)

public:
    qint64 total = 0;
    qint64 learned = 0;
    qint64 due = 0;

    friend bool operator==(const PracticeStats&, const PracticeStats&) = default;
};

// The review state of a card as the queues return it (ease_factor, interval, repetitions).
[[nodiscard]] ReviewState reviewStateOf(const QVariantMap& card);

// Learning data of one library (or none) in one learner language: the practice queues,
// the counts, and what a rating writes. A card is a words row plus its progress columns
// ease_factor, interval, repetitions and next_review. Failures are thrown to the caller.
class PracticeStore : public store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant libraryId READ libraryIdValue WRITE setLibraryIdValue NOTIFY libraryIdChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QVariantList dueCards READ dueCards NOTIFY dueCardsChanged)
    // A queue is being fetched; after a failed fetch `error` holds the store's message.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit PracticeStore(QObject* parent = nullptr);
    PracticeStore(store::PageContext& page, std::optional<qint64> libraryId, QString language,
        const store::Clock& clock = store::systemClock(), QObject* parent = nullptr);

    [[nodiscard]] std::optional<qint64> libraryId() const { return m_libraryId; }
    void setLibraryId(std::optional<qint64> libraryId);
    [[nodiscard]] const QString& language() const { return m_language; }
    void setLanguage(const QString& language);
    [[nodiscard]] const QVariantList& dueCards() const { return m_dueCards; }
    [[nodiscard]] bool loading() const { return m_load.loading(); }
    [[nodiscard]] const QString& error() const { return m_load.error(); }

    // Gives every word of the library a progress row in the language, due at once.
    QCoro::Task<> ensureProgressRowsAsync();
    // Up to 20 due cards, earliest next_review first; also kept as dueCards.
    QCoro::Task<QVariantList> fetchDueCardsAsync();
    // Up to `limit` cards not yet learned, due or not, in random order.
    QCoro::Task<QVariantList> fetchNewCardsAsync(int limit);
    // Up to `limit` learned cards not rated in the last 24 hours, in random order.
    QCoro::Task<QVariantList> fetchLearnedCardsAsync(int limit = 20);
    // Applies a grade to the card as the caller holds it, then counts the rating in
    // today's activity (UTC date).
    QCoro::Task<> rateCardAsync(qint64 wordId, int grade, ReviewState card);
    QCoro::Task<PracticeStats> getStatsAsync();
    // The distinct display translations of the library's words in the learner language,
    // in the table's row order; of equal texts the first stays.
    QCoro::Task<QStringList> fetchAnswerPoolAsync();
    // The card's translation as the learner sees it.
    [[nodiscard]] QString displayTranslation(const QVariantMap& card);

    // For QML: the same operations; a card is the record a queue returned, the counts
    // come as { total, learned, due }.
    Q_INVOKABLE QCoro::QmlTask ensureProgressRows();
    Q_INVOKABLE QCoro::QmlTask fetchDueCards();
    Q_INVOKABLE QCoro::QmlTask fetchNewCards(int limit);
    Q_INVOKABLE QCoro::QmlTask fetchLearnedCards(int limit = 20);
    Q_INVOKABLE QCoro::QmlTask rateCard(qint64 wordId, int grade, const QVariantMap& card);
    Q_INVOKABLE QCoro::QmlTask getStats();

signals:
    void libraryIdChanged();
    void languageChanged();
    void dueCardsChanged();
    void loadingChanged();
    void errorChanged();

protected:
    // Nothing is loaded up front: the practice screens ask for their queues.
    void start() override { }

private:
    QCoro::Task<QVariantList> queryDueCards();
    QCoro::Task<QVariantList> queryLearnedCards(int limit);
    static QCoro::Task<QVariantMap> statsForQml(QCoro::Task<PracticeStats> stats);
    // Inserts the missing rows unless nothing changed since the last call (or `force`).
    static QCoro::Task<> ensureRows(
        store::DatabaseBridge& db, qint64 libraryId, QString language, bool force = false);

    // The library, while a language is bound too; the queues and counts are empty otherwise.
    [[nodiscard]] std::optional<qint64> boundLibrary() const
    {
        return m_language.isEmpty() ? std::nullopt : m_libraryId;
    }
    QVariant libraryIdValue() const;
    void setLibraryIdValue(const QVariant& id);

    std::optional<qint64> m_libraryId;
    QString m_language;
    const store::Clock* m_clock = &store::systemClock();
    QVariantList m_dueCards;
    store::LoadState m_load{this, false};
};

} // namespace mirvo::learning
