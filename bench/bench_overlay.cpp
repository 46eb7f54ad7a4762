// Prints how long one overlay tick takes (the word query and the card's update; the
// drawing itself is not included) on the largest built-in library and on a
// 100,000-word custom library where half the words are learned. Figures only.

#include "benchrun.h"
#include "overlay/overlaycard.h"
#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pagecontext.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::store;

namespace {

// Times the card's changeCycle() on two libraries in one database, then a single random-pick query
// on the larger one for comparison. The main page's context opens the database, and the card works
// through a second, read-only context on the same bridge and bus. A library is chosen by writing
// its id to the settings, and the card's start sequence is run after each switch, before anything
// is timed.
constexpr int RUNS = 15;

using mirvo::bench::medianMilliseconds;
using mirvo::bench::print;
using mirvo::bench::run;

// Finishes at once whatever duration it is given, so a wait the card makes through it adds nothing
// to the figures.
QCoro::Task<> noWait(std::chrono::milliseconds)
{
    co_return;
}

// An UPDATE changes nothing if the key has no row, so the setting must already exist.
void setLibrary(DatabaseBridge& db, qint64 id)
{
    run(db.execute(u"UPDATE settings SET value = $1 WHERE key = 'active_library_id'"_s, QString::number(id)));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    mirvo::bench::BenchStore fixture;
    DatabaseBridge& db = fixture.db;
    run(fixture.page.openDatabase());
    run(db.execute(u"UPDATE settings SET value = 'false' WHERE key = 'overlay_enabled'"_s));
    PageContext overlay(
        u"overlay"_s, PageContext::OpenMode::ReadOnly, {db, fixture.bus, {}, fixture.dir.path()});

    std::printf("overlay tick (word query and card update), median of %d runs\n", RUNS);
    const qint64 c2
        = run(db.select(u"SELECT id FROM libraries WHERE level = 'C2'"_s)).value(0)[u"id"].toLongLong();
    setLibrary(db, c2);
    ui::OverlayCard card(overlay, noWait);
    run(card.runStartSequence());
    print("C2 built-in library (1,000 words)", medianMilliseconds(RUNS, [&] { return card.changeCycle(); }));

    const qint64 large
        = run(db.execute(u"INSERT INTO libraries (name, is_custom) VALUES ('large', 1)"_s)).lastInsertId;
    run(db.execute(
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
        " INSERT INTO words (library_id, word_en, word_ru) SELECT $1, 'word ' || i, 'слово ' || i FROM n"_s,
        large));
    // id % 6 spreads repetitions evenly over 0 to 5, and the query below counts under 3 as not
    // learned, so half the words are learned. Five languages make 500,000 rows, of which that
    // query wants only the Russian ones.
    for (const QString& language : {u"ru"_s, u"de"_s, u"es"_s, u"fr"_s, u"ja"_s}) {
        run(db.execute(u"INSERT INTO progress (word_id, language, repetitions) SELECT id, $2, id % 6"
                       " FROM words WHERE library_id = $1"_s,
            large, language));
    }
    setLibrary(db, large);
    run(card.runStartSequence());
    print("custom library (100,000 words, half learned)",
        medianMilliseconds(RUNS, [&] { return card.changeCycle(); }));
    // The language test sits in the join, not in WHERE, so words without a progress row stay in as
    // NULL. ORDER BY RANDOM() must consider every match, about 50,000 here, to return one.
    print("  the single ORDER BY RANDOM() query alone", medianMilliseconds(RUNS, [&] {
        return db.select(u"SELECT w.* FROM words w LEFT JOIN progress p ON w.id = p.word_id"
                         " AND p.language = $2 WHERE w.library_id = $1"
                         " AND (p.repetitions IS NULL OR p.repetitions < 3) ORDER BY RANDOM() LIMIT 1"_s,
            large, u"ru"_s);
    }));
    return 0;
}
