/*
 * Runs the practice store against a real SQLite file in a temporary folder and checks its queues,
 * ratings and counters. A test builds its own library with raw SQL, drives the store's tasks
 * through DONE, then reads the tables back. One database serves the whole run and only
 * daily_activity is emptied between tests, so isolation rests on the fresh library ids. Two clocks
 * are in play: the fixed clock decides next_review and the activity day, while SQLite's own 'now'
 * decides what is due and when a card was last reviewed. Test data must therefore be relative to
 * the clock that the checked value depends on.
 */
#include "learning/practicestore.h"
#include "store/clock.h"
#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pagecontext.h"
#include "storetesting.h"
#include "zone.h"

#include <algorithm>
#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo::learning;
using namespace mirvo::store;

// QTest::addColumn and QFETCH carry values through the meta-type system, so rateCard_data needs
// this declaration to use ReviewState as a column type. It must stay at global scope.
Q_DECLARE_METATYPE(ReviewState)

namespace {

// Takes the task as an rvalue because failureOf consumes it; a task can be checked this way once.
template <typename T> bool failed(QCoro::Task<T>&& task)
{
    return !mirvo::testing::failureOf(std::move(task)).isEmpty();
}

// Keeps the queue's order, so a test can compare order as well as content.
QList<qint64> idsOf(const PracticeCards& cards)
{
    QList<qint64> ids;
    for (const PracticeCard& card : cards)
        ids.append(card.id);
    return ids;
}

// Sorts its own copy. Used where the queue's order is not fixed, so that only membership is
// compared.
QList<qint64> sorted(QList<qint64> ids)
{
    std::ranges::sort(ids);
    return ids;
}

// Expected dates in the rating tests are counted from this moment: an interval of 1 gives
// 2026-03-11T10:00, an interval of 12 gives 2026-03-22T10:00.
const QDateTime tenMarchMorning(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC);

} // namespace

// Qt Test runs the private slots as tests, and a slot named like another plus "_data" supplies its
// rows. The helpers above that section are not slots, so they are not run as tests.
class TestPracticeStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order: the page goes before the bridge and bus it was built
    // on, and the folder is removed last, after the bridge is gone.
    DatabaseBridge m_db;
    EventBus m_bus;
    std::unique_ptr<PageContext> m_page;
    // Stores follow later changes of this clock: repeatOnThreeDays moves it between ratings of a
    // single store.
    FixedClock m_clock{tenMarchMorning};

    Rows query(const QString& sql, const QVariantList& params = {}) { return DONE(m_db.select(sql, params)); }
    void exec(const QString& sql, const QVariantList& params = {}) { DONE(m_db.execute(sql, params)); }
    // No row gives an invalid QVariant, which toInt() and toLongLong() turn into 0. A missing row
    // thus reads like a stored 0.
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        const Rows rows = query(sql, params);
        return rows.isEmpty() ? QVariant() : rows.first().values().value(0);
    }

    // A custom library of `count` words; their ids in order.
    QList<qint64> makeLibrary(int count, qint64* libraryId)
    {
        // The id is read back as MAX(id), which finds the new library as long as the newest id is
        // the largest. The name repeats from test to test, so it could not identify the library.
        exec(u"INSERT INTO libraries (name, is_custom) VALUES ('practice', 1)"_s);
        *libraryId = scalar(u"SELECT MAX(id) FROM libraries"_s).toLongLong();
        // The recursive part counts from 1 up to `count`: 3 gives "word 1", "word 2", "word 3".
        // The starting row is unconditional, so `count` must be at least 1; 0 would still make one
        // word.
        exec(
            u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $2)"
            " INSERT INTO words (library_id, word_en, word_ru) SELECT $1, 'word ' || i, 'слово ' || i FROM n"_s,
            {*libraryId, count});
        QList<qint64> ids;
        for (const Row& row :
            query(u"SELECT id FROM words WHERE library_id = $1 ORDER BY id"_s, {*libraryId}))
            ids.append(row[u"id"].toLongLong());
        return ids;
    }

    // A progress row with the given state; times are SQL expressions.
    void setProgress(qint64 wordId, const QString& language, int repetitions, const QString& nextReview,
        const QString& lastReview = u"NULL"_s)
    {
        // The two times are spliced into the statement as SQL, so a literal must bring its own
        // quotes, while the other values are bound. ease_factor and interval are left out and take
        // the table's defaults, 2.5 and 0.
        exec(u"INSERT OR REPLACE INTO progress (word_id, language, repetitions, next_review, last_review)"
             " VALUES ($1, $2, $3, %1, %2)"_s.arg(nextReview, lastReview),
            {wordId, language, repetitions});
    }
    void setState(qint64 wordId, const QString& language, const ReviewState& state)
    {
        // Leaves out both times, so last_review stays NULL; rateCard relies on this to see that
        // the other language's row was not rated.
        exec(u"INSERT OR REPLACE INTO progress (word_id, language, ease_factor, interval, repetitions)"
             " VALUES ($1, $2, $3, $4, $5)"_s,
            {wordId, language, state.easeFactor, state.interval, state.repetitions});
    }

    // Needs the page from initTestCase. std::nullopt makes a store with no library selected.
    std::unique_ptr<PracticeStore> storeFor(
        std::optional<qint64> libraryId, const QString& language = u"ru"_s)
    {
        return std::make_unique<PracticeStore>(*m_page, libraryId, language, m_clock);
    }

    Row progressRow(qint64 wordId, const QString& language)
    {
        // value(0) gives an empty Row when nothing matches, where an index would be out of range.
        const Rows rows
            = query(u"SELECT * FROM progress WHERE word_id = $1 AND language = $2"_s, {wordId, language});
        return rows.value(0);
    }

    // Counts through words because the library is known only there. Words without a progress row
    // add nothing, and rows whose word is gone drop out of the join.
    qint64 rowCount(qint64 libraryId, const QString& language)
    {
        return scalar(u"SELECT COUNT(*) FROM progress p JOIN words w ON w.id = p.word_id"
                      " WHERE w.library_id = $1 AND p.language = $2"_s,
            {libraryId, language})
            .toLongLong();
    }

    // The loading values a store goes through.
    static QSharedPointer<QList<bool>> recordLoading(PracticeStore& store)
    {
        // The list is shared between the caller and the connected lambda, so it outlives whichever
        // goes first. Using the store as the connection's context ends the recording with the
        // store.
        auto seen = QSharedPointer<QList<bool>>::create();
        // Stores the value read at signal time, not just a count, so a test can tell
        // true-then-false from the reverse.
        QObject::connect(&store, &PracticeStore::loadingChanged, &store,
            [seen, &store] { seen->append(store.loading()); });
        return seen;
    }

private slots:
    void initTestCase()
    {
        // Local time becomes UTC for the process, so a QDateTime without an explicit zone means
        // the same on every machine. tzset() makes the C library pick up the new value.
        qputenv("TZ", "UTC");
        tzset();
        QVERIFY(m_dir.isValid());
        // The bridge is opened before the page, whose openDatabase() works on it. No test creates
        // tables itself, so all of them depend on that call having succeeded.
        m_db.open(m_dir.filePath(u"mirvo.db"_s));
        m_page = std::make_unique<PageContext>(u"main"_s, PageContext::OpenMode::Initialise,
            PageContext::Services{m_db, m_bus, {}, m_dir.path()});
        QVERIFY(DONE(m_page->openDatabase()));
    }

    // Runs before every test and every data row. daily_activity is keyed by date, not by library,
    // so leftovers would add to the next test's counters. Libraries, words and progress rows stay.
    void init()
    {
        exec(u"DELETE FROM daily_activity"_s);
        // Some tests move the clock; without this the next one would start on their date.
        m_clock.set(tenMarchMorning);
    }

    void ensureProgressRows()
    {
        qint64 library = 0;
        qint64 other = 0;
        const QList<qint64> ids = makeLibrary(5, &library);
        makeLibrary(2, &other);
        // An already rated row, with values unlike the defaults, so that overwriting it would
        // show.
        setProgress(ids[0], u"ru"_s, 4, u"'2030-01-01T00:00:00.000Z'"_s, u"datetime('now', '-2 days')"_s);

        auto store = storeFor(library);
        DONE(store->ensureProgressRowsAsync());
        // A second call finds every row there and writes nothing: no ids are used up.
        const qint64 sequence
            = scalar(u"SELECT seq FROM sqlite_sequence WHERE name = 'progress'"_s).toLongLong();
        DONE(store->ensureProgressRowsAsync());
        QCOMPARE(scalar(u"SELECT seq FROM sqlite_sequence WHERE name = 'progress'"_s).toLongLong(), sequence);
        // changes() reports the last completed INSERT, UPDATE or DELETE, and the SELECTs in
        // between do not reset it. Zero means that statement changed no row.
        QCOMPARE(scalar(u"SELECT changes()"_s).toLongLong(), 0);

        // One row was there and four were made. The next two checks show that neither another
        // language nor another library got any.
        QCOMPARE(rowCount(library, u"ru"_s), 5);
        QCOMPARE(rowCount(library, u"de"_s), 0);
        QCOMPARE(rowCount(other, u"ru"_s), 0);
        // The rated row is left alone.
        QCOMPARE(progressRow(ids[0], u"ru"_s)[u"repetitions"].toInt(), 4);
        QCOMPARE(progressRow(ids[0], u"ru"_s)[u"next_review"].toString(), u"2030-01-01T00:00:00.000Z"_s);
        // New rows: the defaults, one shared creation time in SQLite's form, due at once.
        const Rows made = query(u"SELECT COUNT(*) AS n, COUNT(DISTINCT next_review) AS times,"
                                " MIN(ease_factor) = 2.5 AND MAX(ease_factor) = 2.5 AS ease,"
                                " MAX(interval) AS interval, MAX(repetitions) AS repetitions,"
                                " COUNT(last_review) AS reviewed, MIN(next_review <= datetime('now')) AS due"
                                " FROM progress WHERE language = 'ru' AND word_id IN ($1, $2, $3, $4)"_s,
            {ids[1], ids[2], ids[3], ids[4]});
        QCOMPARE(made[0][u"n"].toInt(), 4);
        QCOMPARE(made[0][u"times"].toInt(), 1);
        // The smallest and largest ease must both be 2.5, so 1 here covers all four rows.
        QCOMPARE(made[0][u"ease"].toInt(), 1);
        QCOMPARE(made[0][u"interval"].toInt(), 0);
        QCOMPARE(made[0][u"repetitions"].toInt(), 0);
        // COUNT over a column skips NULLs, so 0 means that no new row has a review time.
        QCOMPARE(made[0][u"reviewed"].toInt(), 0);
        // The comparison is 0 or 1 per row, so a minimum of 1 means every row is due.
        QCOMPARE(made[0][u"due"].toInt(), 1);
    }

    // After a check that found every row, the next fetches skip it until a word or a row
    // of the library may have changed; then the queue gives the word its row again.
    void missingRowsAreCheckedAfterAChange_data()
    {
        QTest::addColumn<QString>("change"); // {library}, {word}, {other}: ids
        QTest::addColumn<int>("rows"); // rows in ru after the next fetch
        // Three words plus the new one: all four need a row.
        QTest::newRow("word added") << u"INSERT INTO words (library_id, word_en, word_ru)"
                                       " VALUES ({library}, 'new', 'новое')"_s
                                    << 4;
        // The other library holds one word, so moving it in makes four. This changes words by
        // UPDATE, where the row above uses INSERT.
        QTest::newRow("word moved in")
            << u"UPDATE words SET library_id = {library} WHERE library_id = {other}"_s << 4;
        QTest::newRow("row deleted") << u"DELETE FROM progress WHERE word_id = {word} AND language = 'ru'"_s
                                     << 3;
        QTest::newRow("library reset") << u"DELETE FROM progress WHERE word_id IN"
                                          " (SELECT id FROM words WHERE library_id = {library})"_s
                                       << 3;
        // The row leaves 'ru' without being deleted. The word is then missing there and gets a new
        // row, so the count returns to 3.
        QTest::newRow("row moved")
            << u"UPDATE progress SET language = 'de' WHERE word_id = {word} AND language = 'ru'"_s << 3;
        // Nothing to make up here: two words are left and they have their rows.
        QTest::newRow("word deleted") << u"DELETE FROM words WHERE id = {word}"_s << 2;
    }

    void missingRowsAreCheckedAfterAChange()
    {
        QFETCH(QString, change);
        QFETCH(int, rows);
        qint64 library = 0;
        qint64 other = 0;
        const QList<qint64> ids = makeLibrary(3, &library);
        makeLibrary(1, &other);
        auto store = storeFor(library);
        // Makes the three rows and leaves the store knowing that none is missing, which is the
        // starting point for the changes below.
        DONE(store->fetchNewCardsAsync(20));
        QCOMPARE(rowCount(library, u"ru"_s), 3);

        // A row taken by INSERT OR REPLACE fires no trigger: the check is skipped.
        const qint64 rowId = progressRow(ids[0], u"ru"_s)[u"id"].toLongLong();
        // Reusing the row's id makes REPLACE drop the 'ru' row in favour of an 'xx' one, so the
        // word silently loses its row.
        exec(u"INSERT OR REPLACE INTO progress (id, word_id, language) VALUES ($1, $2, 'xx')"_s,
            {rowId, ids[0]});
        DONE(store->fetchDueCardsAsync());
        // Had the check run, the missing row would have been made again and the count would be 3.
        QCOMPARE(rowCount(library, u"ru"_s), 2);
        // Restores the third row, so the change under test starts from a complete library.
        exec(u"INSERT INTO progress (word_id, language) VALUES ($1, 'ru')"_s, {ids[0]});

        exec(QString(change)
                 .replace(u"{library}"_s, QString::number(library))
                 .replace(u"{word}"_s, QString::number(ids[0]))
                 .replace(u"{other}"_s, QString::number(other)));
        // A different fetch from the first one: the due queue must also notice the change and make
        // the missing rows.
        DONE(store->fetchDueCardsAsync());
        QCOMPARE(rowCount(library, u"ru"_s), rows);
    }

    // Due means next_review <= datetime('now') as text: a rated row (ISO form, "T" after
    // the date) is due from 00:00 UTC of the day after its date.
    void dueCutoff_data()
    {
        // Values are SQL expressions for setProgress, evaluated when the row is inserted.
        QTest::addColumn<QString>("nextReview");
        QTest::addColumn<bool>("due");
        QTest::newRow("never rated, made now") << u"datetime('now')"_s << true;
        QTest::newRow("never rated, a minute ahead") << u"datetime('now', '+1 minute')"_s << false;
        // The dates are equal up to the tenth character; there "T" sorts after the space of
        // datetime('now'), so the row is not due although 00:00 has passed.
        QTest::newRow("rated for 00:00 today") << u"date('now') || 'T00:00:00.000Z'"_s << false;
        // The date itself is smaller, so the comparison is settled before the "T" and the time no
        // longer matters.
        QTest::newRow("rated for the end of yesterday")
            << u"date('now', '-1 day') || 'T23:59:59.999Z'"_s << true;
        QTest::newRow("rated for tomorrow") << u"date('now', '+1 day') || 'T00:00:00.000Z'"_s << false;
        // A fixed date measured against SQLite's clock, not m_clock: due once the machine's UTC
        // date is past 11 March 2026.
        QTest::newRow("rated for long ago") << u"'2026-03-11T10:00:00.000Z'"_s << true;
    }

    void dueCutoff()
    {
        QFETCH(QString, nextReview);
        QFETCH(bool, due);
        qint64 library = 0;
        const qint64 word = makeLibrary(1, &library).first();
        // Remembered so that a run crossing midnight UTC is skipped: the row would have been built
        // for one date and compared with the next.
        const QString day = scalar(u"SELECT date('now')"_s).toString();
        setProgress(word, u"ru"_s, 1, nextReview);

        auto store = storeFor(library);
        const PracticeCards cards = DONE(store->fetchDueCardsAsync());
        const PracticeStats stats = DONE(store->getStatsAsync());
        if (scalar(u"SELECT date('now')"_s).toString() != day)
            QSKIP("the UTC date changed while the test ran");
        QCOMPARE(idsOf(cards), due ? QList<qint64>{word} : QList<qint64>{});
        // The count in the stats must use the same cutoff as the queue.
        QCOMPARE(stats.due, due ? 1 : 0);
    }

    void ratedCardIsDueFromTheNextUtcDay()
    {
        qint64 library = 0;
        const qint64 word = makeLibrary(1, &library).first();
        auto store = storeFor(library);
        // The row has to exist first, since rating updates a row but does not make one.
        DONE(store->ensureProgressRowsAsync());
        DONE(store->rateCardAsync(word, 1, ReviewState{}));

        // Compares with fixed texts in the form of datetime('now'), which tests the cutoff without
        // depending on today's date. "2026-03-11T10…" is greater than "2026-03-11 23:59:59"
        // because of the "T", yet less than "2026-03-12 00:00:00" because of the day.
        const Rows rows = query(u"SELECT next_review, next_review <= '2026-03-11 23:59:59' AS late,"
                                " next_review <= '2026-03-12 00:00:00' AS next_day"
                                " FROM progress WHERE word_id = $1 AND language = 'ru'"_s,
            {word});
        QCOMPARE(rows[0][u"next_review"].toString(), u"2026-03-11T10:00:00.000Z"_s);
        QCOMPARE(rows[0][u"late"].toInt(), 0);
        QCOMPARE(rows[0][u"next_day"].toInt(), 1);
    }

    void dueQueueOrder()
    {
        qint64 library = 0;
        qint64 other = 0;
        const QList<qint64> ids = makeLibrary(6, &library);
        const qint64 elsewhere = makeLibrary(1, &other).first();
        const qint64 learned = ids[0], neverRated = ids[1], rated = ids[2], notYet = ids[3];
        // Oldest date, so it comes first. Five repetitions count as learned, which does not keep a
        // card out of the due queue.
        setProgress(learned, u"ru"_s, 5, u"date('now', '-2 days') || 'T12:00:00.000Z'"_s);
        // Same date: the never-rated row sorts first although its clock time is later.
        setProgress(neverRated, u"ru"_s, 0, u"date('now', '-1 day') || ' 23:00:00'"_s);
        setProgress(rated, u"ru"_s, 1, u"date('now', '-1 day') || 'T00:00:00.000Z'"_s);
        setProgress(notYet, u"ru"_s, 1, u"date('now', '+3 days') || 'T00:00:00.000Z'"_s);
        // Long due, but in another language; the row after it is long due in another library.
        // Either would head the queue if its filter were lost.
        setProgress(notYet, u"de"_s, 1, u"'2020-01-01 00:00:00'"_s);
        setProgress(elsewhere, u"ru"_s, 1, u"'2020-01-01 00:00:00'"_s);

        auto store = storeFor(library);
        const auto loading = recordLoading(*store);
        QSignalSpy dueChanged(store.get(), &PracticeStore::dueCardsChanged);
        const PracticeCards cards = DONE(store->fetchDueCardsAsync());

        // ids[4] and ids[5] get their rows now and come last, in either order.
        const QList<qint64> order = idsOf(cards);
        // Three of the prepared rows plus the two made by the fetch; notYet is left out.
        QCOMPARE(order.size(), 5);
        QCOMPARE(order.first(3), (QList<qint64>{learned, neverRated, rated}));
        // Both rows were created with the same time, so nothing fixes their order and they are
        // compared sorted.
        QCOMPARE(sorted(order.sliced(3)), (QList<qint64>{ids[4], ids[5]}));

        const PracticeCard& first = cards.first();
        QCOMPARE(first.english, u"word 1"_s);
        QCOMPARE(first.russian, u"слово 1"_s);
        QCOMPARE(first.translation, u"слово 1"_s);
        QCOMPARE(first.libraryId, library);
        // Repetitions, ease and interval in that order: 5 comes from setProgress, 2.5 and 0 are
        // the table's defaults.
        QCOMPARE(first.reviewState(), (ReviewState{5, 2.5, 0}));
        QVERIFY(first.nextReview.endsWith(u"T12:00:00.000Z"_s));

        QCOMPARE(store->dueCards(), cards);
        QCOMPARE(dueChanged.count(), 1);
        // Loading goes on and off once for the fetch, with no repeated signals.
        QCOMPARE(*loading, (QList<bool>{true, false}));
    }

    void queuesAreCapped_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("expected");
        // The due queue takes no limit, so its 0 is unused; for "learned" 0 selects the call
        // without an argument.
        QTest::newRow("due") << u"due"_s << 0 << 20;
        QTest::newRow("new, 20") << u"new"_s << 20 << 20;
        QTest::newRow("new, 5") << u"new"_s << 5 << 5;
        QTest::newRow("learned, default") << u"learned"_s << 0 << 20;
        QTest::newRow("learned, 3") << u"learned"_s << 3 << 3;
    }

    void queuesAreCapped()
    {
        QFETCH(QString, queue);
        QFETCH(int, limit);
        QFETCH(int, expected);
        qint64 library = 0;
        // More words than the cap of 20, so a missing limit would return 25.
        const QList<qint64> ids = makeLibrary(25, &library);
        auto store = storeFor(library);
        PracticeCards cards;
        if (queue == u"due") {
            cards = DONE(store->fetchDueCardsAsync());
        } else if (queue == u"new") {
            cards = DONE(store->fetchNewCardsAsync(limit));
        } else {
            // The learned queue makes no rows, so they are prepared here: three repetitions count
            // as learned, and with no last review the 24-hour window does not hold them back.
            for (const qint64 id : ids)
                setProgress(id, u"ru"_s, 3, u"datetime('now')"_s);
            cards
                = limit ? DONE(store->fetchLearnedCardsAsync(limit)) : DONE(store->fetchLearnedCardsAsync());
        }
        QCOMPARE(cards.size(), expected);
    }

    void newCardsAreTheNotLearned()
    {
        qint64 library = 0;
        const QList<qint64> ids = makeLibrary(6, &library);
        // A card leaves this queue at three repetitions: 2 is still in, while 3 and 7 below are
        // out. The due date plays no part.
        setProgress(ids[0], u"ru"_s, 2, u"'2099-01-01T00:00:00.000Z'"_s); // not due: still in
        setProgress(ids[1], u"ru"_s, 3, u"datetime('now')"_s);
        setProgress(ids[2], u"ru"_s, 7, u"datetime('now')"_s);
        setProgress(ids[3], u"de"_s, 5, u"datetime('now')"_s); // learned in another language only
        setProgress(ids[4], u"ru"_s, 0, u"datetime('now')"_s);

        auto store = storeFor(library);
        const auto loading = recordLoading(*store);
        const PracticeCards cards = DONE(store->fetchNewCardsAsync(20));
        QCOMPARE(sorted(idsOf(cards)), (QList<qint64>{ids[0], ids[3], ids[4], ids[5]}));
        // Four words had a 'ru' row; the fetch made the rows for ids[3] and ids[5].
        QCOMPARE(rowCount(library, u"ru"_s), 6);
        // Unlike the due and learned fetches, this one does not touch the loading flag.
        QVERIFY(loading->isEmpty());
    }

    void learnedWindow_data()
    {
        QTest::addColumn<int>("repetitions");
        QTest::addColumn<QString>("lastReview");
        QTest::addColumn<bool>("included");
        QTest::newRow("learned, never rated") << 3 << u"NULL"_s << true;
        QTest::newRow("rated 23 hours ago") << 3 << u"datetime('now', '-23 hours')"_s << false;
        QTest::newRow("rated a minute ago") << 5 << u"datetime('now', '-1 minute')"_s << false;
        // The extra minute keeps the row clear of the exact 24-hour limit, however the seconds
        // fall.
        QTest::newRow("rated 24 hours and a minute ago")
            << 3 << u"datetime('now', '-24 hours', '-1 minute')"_s << true;
        QTest::newRow("rated a week ago") << 9 << u"datetime('now', '-7 days')"_s << true;
        QTest::newRow("not learned") << 2 << u"datetime('now', '-7 days')"_s << false;
    }

    void learnedWindow()
    {
        QFETCH(int, repetitions);
        QFETCH(QString, lastReview);
        QFETCH(bool, included);
        qint64 library = 0;
        const QList<qint64> ids = makeLibrary(2, &library);
        setProgress(ids[0], u"ru"_s, repetitions, u"'2099-01-01T00:00:00.000Z'"_s, lastReview);
        // Learned and unrated in another language: it would qualify by itself, so it shows up in
        // the excluded cases if the language is ignored.
        setProgress(ids[0], u"de"_s, 3, u"datetime('now')"_s);

        auto store = storeFor(library);
        const auto loading = recordLoading(*store);
        QSignalSpy dueChanged(store.get(), &PracticeStore::dueCardsChanged);
        const PracticeCards cards = DONE(store->fetchLearnedCardsAsync());
        QCOMPARE(idsOf(cards), included ? QList<qint64>{ids[0]} : QList<qint64>{});
        QCOMPARE(*loading, (QList<bool>{true, false}));
        // The learned cards go to the caller only; the store's due queue is not replaced.
        QCOMPARE(dueChanged.count(), 0);
        QCOMPARE(rowCount(library, u"ru"_s), 1); // no rows made for the other word
    }

    void rateCard_data()
    {
        QTest::addColumn<int>("grade");
        QTest::addColumn<ReviewState>("before");
        QTest::addColumn<ReviewState>("after");
        QTest::addColumn<QString>("nextReview");
        QTest::addColumn<int>("learned");

        // Grade 5 adds 0.1 to the ease and goes straight to three repetitions and 36500 days. That
        // is 24 days short of a century, for the leap days in between, hence 14 February 2126.
        QTest::newRow("know, new card") << 5 << ReviewState{0, 2.5, 0} << ReviewState{3, 2.6, 36500}
                                        << u"2126-02-14T10:00:00.000Z"_s << 1;
        // Grade 3 takes 0.14 off the ease, and the new ease sets the interval: 6 × 2.08 = 12.48,
        // rounded to 12. The old ease would give 13.
        QTest::newRow("repeat, third time")
            << 3 << ReviewState{2, 2.22, 6} << ReviewState{3, 2.08, 12} << u"2026-03-22T10:00:00.000Z"_s << 1;
        // Grade 4 leaves the ease alone. 13 × 2.5 = 32.5 is rounded up to 33, which pins the
        // rounding of halves.
        QTest::newRow("grade 4, third time")
            << 4 << ReviewState{2, 2.5, 13} << ReviewState{3, 2.5, 33} << u"2026-04-12T10:00:00.000Z"_s << 1;
        // The second success gives 6 days whatever the ease. Two repetitions are still below the
        // learned mark, so the day's counter stays 0.
        QTest::newRow("repeat, second time")
            << 3 << ReviewState{1, 2.36, 1} << ReviewState{2, 2.22, 6} << u"2026-03-16T10:00:00.000Z"_s << 0;
        // 12 × 1.94 = 23.28 gives 23 days. The card had three repetitions before, so it is not
        // counted as learned again.
        QTest::newRow("repeat, already learned") << 3 << ReviewState{3, 2.08, 12} << ReviewState{4, 1.94, 23}
                                                 << u"2026-04-02T10:00:00.000Z"_s << 0;
        // Four repetitions are set back to three: grade 5 assigns the number and does not add to
        // it.
        QTest::newRow("know, already learned") << 5 << ReviewState{4, 2.5, 100} << ReviewState{3, 2.6, 36500}
                                               << u"2126-02-14T10:00:00.000Z"_s << 0;
        // Grade 1 clears the repetitions, takes 0.54 off the ease and returns the card after one
        // day.
        QTest::newRow("don't know, learned card")
            << 1 << ReviewState{3, 2.6, 36500} << ReviewState{0, 2.06, 1} << u"2026-03-11T10:00:00.000Z"_s
            << 0;
    }

    void rateCard()
    {
        QFETCH(int, grade);
        QFETCH(ReviewState, before);
        QFETCH(ReviewState, after);
        QFETCH(QString, nextReview);
        QFETCH(int, learned);
        qint64 library = 0;
        const qint64 word = makeLibrary(1, &library).first();
        setState(word, u"ru"_s, before);
        // The same state in a second language serves as a control for the update's language
        // filter.
        setState(word, u"de"_s, before);

        auto store = storeFor(library);
        DONE(store->rateCardAsync(word, grade, before));

        const Row row = progressRow(word, u"ru"_s);
        QCOMPARE(row[u"repetitions"].toInt(), after.repetitions);
        QCOMPARE(row[u"interval"].toInt(), after.interval);
        // QCOMPARE compares doubles with a tolerance, so sums such as 2.22 - 0.14 need not match
        // to the last bit.
        QCOMPARE(row[u"ease_factor"].toDouble(), after.easeFactor);
        QCOMPARE(row[u"next_review"].toString(), nextReview);
        // last_review comes from SQLite's clock while next_review comes from m_clock, so it is
        // checked against a range around the real time.
        QVERIFY(scalar(u"SELECT last_review BETWEEN datetime('now', '-1 minute') AND datetime('now')"
                       " FROM progress WHERE word_id = $1 AND language = 'ru'"_s,
            {word})
                    .toBool());
        // Only the bound language's row changes.
        const Row untouched = progressRow(word, u"de"_s);
        QCOMPARE(untouched[u"repetitions"].toInt(), before.repetitions);
        QVERIFY(untouched.isNull(u"last_review"));

        const Rows days = query(u"SELECT * FROM daily_activity"_s);
        QCOMPARE(days.size(), 1);
        QCOMPARE(days[0][u"date"].toString(), u"2026-03-10"_s);
        QCOMPARE(days[0][u"words_reviewed"].toInt(), 1);
        // Counts a card only when the rating takes it from below three repetitions to three or
        // more.
        QCOMPARE(days[0][u"words_learned"].toInt(), learned);
    }

    // A new card rated "Repeat" on the days it comes back, the state taken from the queue.
    void repeatOnThreeDays()
    {
        qint64 library = 0;
        const QList<qint64> ids = makeLibrary(2, &library);
        const qint64 word = ids[0];
        auto store = storeFor(library);

        // Each date is the one before plus the interval just given: 10 + 1 = 11, 11 + 6 = 17. The
        // ease goes 2.5, 2.36, 2.22, 2.08, so the third interval is 6 × 2.08, or 12.
        const QList<QDate> days{QDate(2026, 3, 10), QDate(2026, 3, 11), QDate(2026, 3, 17)};
        const QList<int> intervals{1, 6, 12};
        for (qsizetype i = 0; i < days.size(); ++i) {
            m_clock.set(QDateTime(days[i], QTime(9, 30), Qt::UTC));
            // Uses the queue of unlearned cards because the due queue follows SQLite's clock and
            // ignores m_clock. The word stays in it with 0, 1 and 2 repetitions.
            const PracticeCards cards = DONE(store->fetchNewCardsAsync(20));
            const auto card = std::ranges::find(cards, word, &PracticeCard::id);
            // The iterator is dereferenced just below, so a missing card has to stop the test
            // here.
            QVERIFY(card != cards.end());
            DONE(store->rateCardAsync(word, 3, card->reviewState()));
            QCOMPARE(progressRow(word, u"ru"_s)[u"interval"].toInt(), intervals[i]);
        }
        // A second word on the last day: the day's counters add up.
        DONE(store->rateCardAsync(ids[1], 5, ReviewState{}));
        // Forgetting the card on the same day adds a review but does not take back the learned
        // count.
        DONE(store->rateCardAsync(ids[1], 1, ReviewState{3, 2.6, 36500}));

        const Rows counted = query(u"SELECT date || ' ' || words_reviewed || ' ' || words_learned AS day"
                                   " FROM daily_activity ORDER BY date"_s);
        QStringList seen;
        for (const Row& row : counted)
            seen << row[u"day"].toString();
        // On the 17th there are three ratings, and two cards reached three repetitions: the first
        // word by its third "Repeat", the second by grade 5.
        QCOMPARE(seen, (QStringList{u"2026-03-10 1 0"_s, u"2026-03-11 1 0"_s, u"2026-03-17 3 2"_s}));
        // The stats look at the rows as they are now. The second word is back at 0 repetitions, so
        // one learned card is left.
        QCOMPARE(DONE(store->getStatsAsync()).learned, 1);
    }

    void dayKeyIsTheUtcDate_data()
    {
        QTest::addColumn<QDate>("localDate");
        QTest::addColumn<QTime>("localTime");
        QTest::addColumn<QString>("day");
        QTest::newRow("23:30 in UTC+3") << QDate(2026, 3, 10) << QTime(23, 30) << u"2026-03-10"_s;
        // Three hours ahead of UTC, this is 22:30 on 10 March there. Taking the local date would
        // give the 11th.
        QTest::newRow("01:30 in UTC+3") << QDate(2026, 3, 11) << QTime(1, 30) << u"2026-03-10"_s;
    }

    void dayKeyIsTheUtcDate()
    {
        QFETCH(QDate, localDate);
        QFETCH(QTime, localTime);
        QFETCH(QString, day);
        // Must come before the QDateTime below, which names no zone and so takes the local one.
        const ScopedZone moscow("Europe/Moscow");
        m_clock.set(QDateTime(localDate, localTime));
        qint64 library = 0;
        const qint64 word = makeLibrary(1, &library).first();
        auto store = storeFor(library);
        DONE(store->ensureProgressRowsAsync());
        DONE(store->rateCardAsync(word, 1, ReviewState{}));
        // group_concat joins several dates with commas, so an extra day would fail the comparison
        // too.
        QCOMPARE(scalar(u"SELECT group_concat(date) FROM daily_activity"_s).toString(), day);
    }

    // The progress row went away meanwhile: nothing is updated or made, the day still counts.
    void ratingWithoutProgressRow()
    {
        qint64 library = 0;
        const qint64 word = makeLibrary(1, &library).first();
        auto store = storeFor(library);
        DONE(store->rateCardAsync(word, 3, ReviewState{}));
        QCOMPARE(rowCount(library, u"ru"_s), 0);
        // Recorded under the clock's date even though no card was updated.
        QCOMPARE(scalar(u"SELECT words_reviewed FROM daily_activity WHERE date = '2026-03-10'"_s).toInt(), 1);
    }

    void statsMakeMissingRows()
    {
        qint64 library = 0;
        const QList<qint64> ids = makeLibrary(7, &library);
        // Learned rows in 'de' must not affect the 'ru' figures; they matter once the language is
        // switched below.
        setProgress(ids[0], u"de"_s, 3, u"'2099-01-01T00:00:00.000Z'"_s);
        setProgress(ids[1], u"de"_s, 4, u"'2099-01-01T00:00:00.000Z'"_s);

        auto store = storeFor(library);
        // Seven words, none learned, seven due: the rows just made are due at once, so asking for
        // the stats is enough to make them.
        QCOMPARE(DONE(store->getStatsAsync()), (PracticeStats{7, 0, 7}));
        QCOMPARE(rowCount(library, u"ru"_s), 7);

        // Due is measured by SQLite's clock. With the clock left in March 2026, "tomorrow" could
        // already lie in the past and the card would still count as due.
        m_clock.set(QDateTime::currentDateTime()); // "Don't know" today: due again tomorrow
        DONE(store->rateCardAsync(ids[2], 5, ReviewState{}));
        DONE(store->rateCardAsync(ids[3], 1, ReviewState{}));
        // The card graded 5 is learned and far off, the one graded 1 is due tomorrow, so five of
        // seven remain.
        QCOMPARE(DONE(store->getStatsAsync()), (PracticeStats{7, 1, 5}));

        store->setLanguage(u"de"_s);
        // Switching the language makes the five missing 'de' rows, which are due; the two prepared
        // ones are learned and not due until 2099.
        QCOMPARE(DONE(store->getStatsAsync()), (PracticeStats{7, 2, 5}));
    }

    void noLibrary()
    {
        // Counted over the whole table, so a row made for any library would show.
        const qint64 rowsBefore = scalar(u"SELECT COUNT(*) FROM progress"_s).toLongLong();
        auto store = storeFor(std::nullopt);
        QSignalSpy loading(store.get(), &PracticeStore::loadingChanged);
        QSignalSpy dueChanged(store.get(), &PracticeStore::dueCardsChanged);
        DONE(store->ensureProgressRowsAsync());
        QVERIFY(DONE(store->fetchDueCardsAsync()).isEmpty());
        QVERIFY(DONE(store->fetchNewCardsAsync(20)).isEmpty());
        QVERIFY(DONE(store->fetchLearnedCardsAsync()).isEmpty());
        QCOMPARE(DONE(store->getStatsAsync()), PracticeStats());
        // The fetches return before loading is switched on, so not even a true-false pair is
        // signalled.
        QCOMPARE(loading.count(), 0);
        QCOMPARE(dueChanged.count(), 0);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM progress"_s).toLongLong(), rowsBefore);
    }

    // Failures reach the caller, and a failed fetch does not leave the store loading.
    void failuresReachTheCaller()
    {
        DatabaseBridge broken;
        // The folder does not exist, so SQLite cannot create the file. The error is expected from
        // the tasks below, not from this call.
        broken.open(u"/nonexistent-folder/for-sure/mirvo.db"_s);
        PageContext page(u"main"_s, PageContext::OpenMode::Initialise, {broken, m_bus, {}, m_dir.path()});
        // A library id is given on purpose: without one the fetches return empty results and would
        // not reach the database.
        PracticeStore store(page, 1, u"ru"_s, m_clock);
        const auto loading = recordLoading(store);

        QVERIFY(failed(store.fetchDueCardsAsync()));
        QVERIFY(failed(store.fetchLearnedCardsAsync()));
        QVERIFY(failed(store.rateCardAsync(1, 3, ReviewState{})));
        QVERIFY(failed(store.getStatsAsync()));
        // One true-false pair for each of the two fetches. Rating and stats add nothing, as they
        // do not use the flag.
        QCOMPARE(*loading, (QList<bool>{true, false, true, false}));
        QVERIFY(!store.loading());
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPracticeStore)
#include "tst_practicestore.moc"
