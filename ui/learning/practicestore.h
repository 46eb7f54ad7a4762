#pragma once

#include "learning/scheduler.h"
#include "store/clock.h"
#include "store/loadstate.h"
#include "store/pagebound.h"
#include "store/row.h"

#include <optional>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

namespace mirvo::learning {

struct PracticeStats
{
    Q_GADGET
    QML_VALUE_TYPE(practiceStats)
    Q_PROPERTY(qint64 total MEMBER total)
    Q_PROPERTY(qint64 learned MEMBER learned)
    Q_PROPERTY(qint64 due MEMBER due)

public:
    qint64 total = 0;
    qint64 learned = 0;
    qint64 due = 0;

    friend bool operator==(const PracticeStats&, const PracticeStats&) = default;
};

// The review state of a progress row (ease_factor, interval, repetitions).
[[nodiscard]] ReviewState reviewStateOf(const store::Row& row);

// A word as the practice queues hand it out: the words row, its progress in the learner
// language, and the translation the learner sees.
struct PracticeCard
{
    Q_GADGET
    QML_VALUE_TYPE(practiceCard)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(qint64 libraryId MEMBER libraryId)
    Q_PROPERTY(QString english MEMBER english)
    Q_PROPERTY(QString russian MEMBER russian)
    Q_PROPERTY(QString transcription MEMBER transcription)
    Q_PROPERTY(QString translation MEMBER translation)
    Q_PROPERTY(int repetitions MEMBER repetitions)
    Q_PROPERTY(double easeFactor MEMBER easeFactor)
    Q_PROPERTY(int interval MEMBER interval)
    Q_PROPERTY(QString nextReview MEMBER nextReview)

public:
    qint64 id = 0;
    qint64 libraryId = 0;
    QString english;
    QString russian;
    QString transcription;
    QString translation;
    int repetitions = 0;
    double easeFactor = 2.5;
    int interval = 0;
    QString nextReview;

    // A row of words w.* joined with its progress columns; the translation is left empty.
    [[nodiscard]] static PracticeCard fromRow(const store::Row& row);
    [[nodiscard]] ReviewState reviewState() const { return {repetitions, easeFactor, interval}; }

    friend bool operator==(const PracticeCard&, const PracticeCard&) = default;
};
using PracticeCards = QList<PracticeCard>;

// Cards for QML, each a practiceCard.
[[nodiscard]] QVariantList toVariantList(const PracticeCards& cards);

// Learning data of one library (or none) in one learner language: the practice queues,
// the counts, and what a rating writes. Failures are thrown to the caller.
class PracticeStore : public mirvo::store::PageBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant libraryId READ libraryIdValue WRITE setLibraryIdValue NOTIFY libraryIdChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // practiceCard values.
    Q_PROPERTY(QVariantList dueCards READ dueCardsValue NOTIFY dueCardsChanged)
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
    [[nodiscard]] const PracticeCards& dueCards() const { return m_dueCards; }
    [[nodiscard]] bool loading() const { return m_load.loading(); }
    [[nodiscard]] const QString& error() const { return m_load.error(); }

    // Gives every word of the library a progress row in the language, due at once.
    QCoro::Task<> ensureProgressRowsAsync();
    // Up to 20 due cards, earliest next_review first; also kept as dueCards.
    QCoro::Task<PracticeCards> fetchDueCardsAsync();
    // Up to `limit` cards not yet learned, due or not, in random order.
    QCoro::Task<PracticeCards> fetchNewCardsAsync(int limit);
    // Up to `limit` learned cards not rated in the last 24 hours, in random order.
    QCoro::Task<PracticeCards> fetchLearnedCardsAsync(int limit = 20);
    // Applies a grade to the card as the caller holds it, then counts the rating in
    // today's activity (UTC date).
    QCoro::Task<> rateCardAsync(qint64 wordId, int grade, ReviewState card);
    QCoro::Task<PracticeStats> getStatsAsync();
    // The distinct display translations of the library's words in the learner language,
    // in the table's row order; of equal texts the first stays.
    QCoro::Task<QStringList> fetchAnswerPoolAsync();
    // The card's translation as the learner sees it.
    [[nodiscard]] QString displayTranslation(const PracticeCard& card);

    // For QML: the same operations; cards come as practiceCard, the counts as practiceStats.
    Q_INVOKABLE QCoro::QmlTask ensureProgressRows();
    Q_INVOKABLE QCoro::QmlTask fetchDueCards();
    Q_INVOKABLE QCoro::QmlTask fetchNewCards(int limit);
    Q_INVOKABLE QCoro::QmlTask fetchLearnedCards(int limit = 20);
    Q_INVOKABLE QCoro::QmlTask rateCard(const mirvo::learning::PracticeCard& card, int grade);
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
    QCoro::Task<PracticeCards> queryDueCards();
    QCoro::Task<PracticeCards> queryLearnedCards(int limit);
    // The rows as cards with their translations in `language`.
    [[nodiscard]] PracticeCards cardsOf(const store::Rows& rows, const QString& language);
    static QCoro::Task<QVariantList> cardsForQml(QCoro::Task<PracticeCards> cards);
    [[nodiscard]] QVariantList dueCardsValue() const { return toVariantList(m_dueCards); }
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
    PracticeCards m_dueCards;
    store::LoadState m_load{this, false};
};

} // namespace mirvo::learning
