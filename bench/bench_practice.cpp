// Prints how long the practice queries take on the largest built-in library and on a
// 100,000-word custom library with progress rows in ten languages, and what syncing every
// commit costs a rating and a setting write. Figures only.

#include "benchrun.h"
#include "learning/practicestore.h"
#include "store/databasebridge.h"
#include "store/pagecontext.h"
#include "store/settingsstore.h"

#include <algorithm>
#include <cstdio>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <vector>

using namespace Qt::StringLiterals;
using namespace mirvo::learning;
using namespace mirvo::store;

namespace {

constexpr int RUNS = 9;

using mirvo::bench::medianMilliseconds;
using mirvo::bench::millisecondsOnce;
using mirvo::bench::print;
using mirvo::bench::run;

// A word added to the library, then the due queue: the progress-row check runs again.
QCoro::Task<> addWordThenFetch(DatabaseBridge& db, PracticeStore& store)
{
    co_await db.execute(
        u"INSERT INTO words (library_id, word_en, word_ru) VALUES ($1, 'added', 'добавлено')"_s,
        *store.libraryId());
    co_await store.fetchDueCardsAsync();
}

void measure(DatabaseBridge& db, PracticeStore& store)
{
    print("getStats (median)", medianMilliseconds(RUNS, [&] { return store.getStatsAsync(); }));
    print("fetchDueCards (median)", medianMilliseconds(RUNS, [&] { return store.fetchDueCardsAsync(); }));
    print("  of which the progress-row check (median)",
        medianMilliseconds(RUNS, [&] { return store.ensureProgressRowsAsync(); }));
    print("add a word, then fetchDueCards (median)",
        medianMilliseconds(RUNS, [&] { return addWordThenFetch(db, store); }));
    print("fetchNewCardsAsync(20) (median)",
        medianMilliseconds(RUNS, [&] { return store.fetchNewCardsAsync(20); }));
    print("fetchLearnedCardsAsync() (median)",
        medianMilliseconds(RUNS, [&] { return store.fetchLearnedCardsAsync(); }));
}

// Prints the median and the slowest of `runs` writes (the first warms the caches).
template <typename Make> void printWrites(const QString& what, int runs, Make make)
{
    run(make());
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(millisecondsOnce(make));
    std::ranges::sort(times);
    std::printf("  %-40s median %6.2f ms, slowest %6.2f ms\n", qPrintable(what), times[times.size() / 2],
        times.back());
    std::fflush(stdout);
}

// One rating (two statements, each its own commit) and one setting write on a file on
// the disk, with every commit synced (FULL, what Mirvo uses) and with only checkpoints
// synced (NORMAL).
void measureDurability()
{
    constexpr int WRITES = 41;
    std::printf("one user write on a file in %s, %d runs\n", qPrintable(QDir::tempPath()), WRITES);
    for (const QString& mode : {u"NORMAL"_s, u"FULL"_s}) {
        mirvo::bench::BenchStore fixture;
        run(fixture.page.openDatabase());
        run(fixture.db.execute(u"PRAGMA synchronous = "_s + mode));
        PracticeStore practice(fixture.page, 1, u"ru"_s);
        run(practice.getStatsAsync()); // makes the progress rows
        SettingsStore settings(fixture.page);
        int round = 0;
        printWrites(u"rateCard, synchronous = "_s + mode, WRITES,
            [&] { return practice.rateCardAsync(1 + round++ % 50, 4, ReviewState()); });
        printWrites(u"setSetting, synchronous = "_s + mode, WRITES,
            [&] { return settings.setSettingAsync(u"overlay_interval"_s, QString::number(5000 + round++)); });
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    mirvo::bench::BenchStore fixture;
    DatabaseBridge& db = fixture.db;
    PageContext& page = fixture.page;

    std::printf("practice queries, median of %d runs\n", RUNS);
    print("open + seed the built-in libraries", millisecondsOnce([&] { return page.openDatabase(); }));

    const Rows c2 = run(db.select(u"SELECT id FROM libraries WHERE level = 'C2'"_s));
    const qint64 c2Id = c2.value(0)[u"id"].toLongLong();
    const qint64 c2Words = run(db.select(u"SELECT COUNT(*) AS n FROM words WHERE library_id = $1"_s, c2Id))
                               .value(0)[u"n"]
                               .toLongLong();
    std::printf("C2 built-in library (%lld words), language ru\n", c2Words);
    PracticeStore builtin(page, c2Id, u"ru"_s);
    print("getStats, first call (makes the progress rows)",
        millisecondsOnce([&] { return builtin.getStatsAsync(); }));
    measure(db, builtin);

    constexpr int WORDS = 100'000;
    const QStringList languages{
        u"ru"_s, u"ua"_s, u"pl"_s, u"de"_s, u"fr"_s, u"es"_s, u"pt"_s, u"it"_s, u"tr"_s, u"ar"_s};
    const qint64 customId
        = run(db.execute(u"INSERT INTO libraries (name, is_custom) VALUES ('large', 1)"_s)).lastInsertId;
    QElapsedTimer setup;
    setup.start();
    run(db.execute(
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $2)"
        " INSERT INTO words (library_id, word_en, word_ru) SELECT $1, 'word ' || i, 'слово ' || i FROM n"_s,
        customId, WORDS));
    // A spread of states: a sixth learned, rows rated for past and future days, fresh rows.
    for (const QString& language : languages) {
        run(db.execute(
            u"INSERT INTO progress (word_id, language, ease_factor, interval, repetitions, next_review,"
            " last_review) SELECT id, $2, 2.5, id % 40, id % 6,"
            " CASE id % 3 WHEN 0 THEN date('now', '-' || (id % 30) || ' days') || 'T08:00:00.000Z'"
            " WHEN 1 THEN date('now', '+' || (id % 30 + 1) || ' days') || 'T08:00:00.000Z'"
            " ELSE datetime('now') END,"
            " CASE WHEN id % 3 = 2 THEN NULL ELSE datetime('now', '-' || (id % 5) || ' days') END"
            " FROM words WHERE library_id = $1"_s,
            customId, language));
    }
    std::printf(
        "custom library (%d words, progress rows in %lld languages; set up in %.0f ms), language ru\n", WORDS,
        qint64(languages.size()), double(setup.elapsed()));
    PracticeStore large(page, customId, u"ru"_s);
    measure(db, large);

    PracticeStore fresh(page, customId, u"vi"_s);
    print("getStats, new language (makes 100,010 rows)",
        millisecondsOnce([&] { return fresh.getStatsAsync(); }));

    measureDurability();
    return 0;
}
