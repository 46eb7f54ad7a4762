// Prints how long one full load of the progress screen's figures takes on a store with ten
// years of daily activity (one unbroken streak), 50 custom libraries beside the built-in
// ones and 100,000 progress rows, beside the same figures' statements written two per
// library. Figures only.

#include "benchrun.h"
#include "main/statistics/progressstatistics.h"
#include "store/clock.h"
#include "store/databasebridge.h"

#include <cstdio>
#include <QCoreApplication>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::store;

namespace {

// An odd count gives the median a true middle: of 15 sorted times it takes index 7, with seven on
// either side. The warm-up run comes on top of these.
constexpr int RUNS = 15;
constexpr int LIBRARIES = 50;
// One progress row is made per word, so 50 libraries of 2000 words give the 100,000 rows.
constexpr int WORDS_PER_LIBRARY = 2000;

using mirvo::bench::medianMilliseconds;
using mirvo::bench::print;
using mirvo::bench::run;

// The same figures' statements with a word count and a learned count per library, as they
// were first written: the figure to compare the load with.
QCoro::Task<> statementsPerLibrary(DatabaseBridge& db, QString language)
{
    // Each statement is awaited before the next is sent, so the measured time is the sum of all
    // round trips. The results are dropped, except for the library list that drives the loop.
    co_await db.select(
        u"SELECT COUNT(*) as count FROM progress WHERE language = $1 AND repetitions >= 3"_s, language);
    co_await db.select(u"SELECT COALESCE(SUM(words_reviewed), 0) as total FROM daily_activity"_s);
    co_await db.select(
        u"SELECT * FROM daily_activity WHERE date >= date('now', '-90 days') ORDER BY date ASC"_s);
    co_await db.select(u"SELECT COALESCE(MAX(words_learned), 0) as max_learned FROM daily_activity"_s);
    co_await db.select(u"SELECT date FROM daily_activity ORDER BY date DESC"_s);
    const Rows libraries
        = co_await db.select(u"SELECT id, name, level FROM libraries ORDER BY is_custom ASC, id ASC"_s);
    // Two statements per library on top of seven fixed ones: the 50 custom libraries alone bring
    // the total to 107, and each built-in library adds two more.
    for (const Row& library : libraries) {
        const qint64 id = library[u"id"].toLongLong();
        co_await db.select(u"SELECT COUNT(*) as count FROM words WHERE library_id = $1"_s, id);
        co_await db.select(u"SELECT COUNT(*) as count FROM progress p JOIN words w ON w.id = p.word_id"
                           " WHERE w.library_id = $1 AND p.language = $2 AND p.repetitions >= 3"_s,
            id, language);
    }
    co_await db.select(u"SELECT COUNT(*) as count FROM daily_activity"_s);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    mirvo::bench::BenchStore fixture;
    DatabaseBridge& db = fixture.db;
    PageContext& page = fixture.page;
    // The fixture has only opened the file. This call initialises the store, so it must finish
    // before the inserts below can find their tables.
    run(page.openDatabase());

    // The recursion yields 0 to 3649, one row for each of 3650 days counting back from today. With
    // no gap between the dates, the streak spans the whole table.
    run(db.execute(u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3649)"
                   " INSERT INTO daily_activity (date, words_reviewed, words_learned)"
                   " SELECT date('now', '-' || i || ' days'), i % 50, i % 7 FROM n"_s));
    for (int library = 1; library <= LIBRARIES; ++library) {
        const qint64 id = run(db.execute(u"INSERT INTO libraries (name, is_custom) VALUES ($1, 1)"_s,
                                  u"custom %1"_s.arg(library)))
                              .lastInsertId;
        run(db.execute(
            u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $2)"
            " INSERT INTO words (library_id, word_en, word_ru) SELECT $1, 'word ' || i, 'слово ' || i FROM n"_s,
            id, WORDS_PER_LIBRARY));
    }
    // The remainder runs from 0 to 5, so about half the rows reach the three repetitions that
    // count as learned. Words of built-in libraries get no progress row.
    run(db.execute(u"INSERT INTO progress (word_id, language, repetitions) SELECT id, 'ru', id % 6 FROM words"
                   " WHERE library_id IN (SELECT id FROM libraries WHERE is_custom = 1)"_s));
    // Reads the first value of the first row, so the query must return a row; a COUNT without
    // GROUP BY always does.
    const auto count
        = [&](const QString& sql) { return run(db.select(sql)).first().values().first().toLongLong(); };
    std::printf("progress screen, one full load, median of %d runs\n", RUNS);
    std::printf("  %lld activity days, %lld libraries, %lld words, %lld progress rows\n",
        count(u"SELECT COUNT(*) FROM daily_activity"_s), count(u"SELECT COUNT(*) FROM libraries"_s),
        count(u"SELECT COUNT(*) FROM words"_s), count(u"SELECT COUNT(*) FROM progress"_s));

    ui::ProgressStatistics stats(page, store::systemClock());
    // Read after the store is filled, so the inserts and the counts printed above stay out of the
    // figure.
    const quint64 before = db.statementCount();
    print("full load (grouped counts)", medianMilliseconds(RUNS, [&] { return stats.refreshAsync(); }));
    // The divisor is RUNS + 1 because the unmeasured warm-up load also sent its statements: 16
    // loads in all.
    std::printf("  %llu statements per load\n", (db.statementCount() - before) / (RUNS + 1));
    print("  the statements two per library, one after another",
        medianMilliseconds(RUNS, [&] { return statementsPerLibrary(db, u"ru"_s); }));
    return 0;
}
