// Prints how long exporting and importing a backup takes for a learner who has practised
// every built-in word in all fourteen learner languages for ten years: 61,600 progress
// rows and 3,650 days. Figures only.

#include "benchrun.h"
#include "main/settings/backup/backupservice.h"
#include "store/databasebridge.h"
#include "store/languages.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::store;

namespace {

using mirvo::bench::millisecondsOnce;
using mirvo::bench::print;
using mirvo::bench::run;

} // namespace

// Fills a store by plain SQL, then times one export to a JSON file and two imports of that file,
// first over the rows it was written from and then into emptied tables. The export has to come
// first, since both imports read the file it leaves in the fixture's directory. Each figure is a
// single run, and the message printed after an import is the service's own account of it.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    mirvo::bench::BenchStore fixture;
    DatabaseBridge& db = fixture.db;
    PageContext& page = fixture.page;
    run(page.openDatabase());

    // Word 45, for example, gets 45 % 6 = 3 repetitions, an interval of 45 % 40 = 5 and a last
    // review 45 % 30 = 15 days ago, the same in each language.
    for (const store::Language& language : store::LANGUAGES) {
        run(db.execute(
            u"INSERT INTO progress (word_id, language, repetitions, interval, last_review)"
            " SELECT id, $1, id % 6, id % 40, datetime('now', '-' || (id % 30) || ' days') FROM words"_s,
            QString::fromUtf16(language.code)));
    }
    // The recursion stops at i = 3649, which with day 0 makes 3,650 dates ending today.
    run(db.execute(u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3649)"
                   " INSERT INTO daily_activity (date, words_reviewed, words_learned)"
                   " SELECT date('now', '-' || i || ' days'), i % 50, i % 7 FROM n"_s));
    // Takes the first column of the first row, so the query must return a row; COUNT(*) does even
    // on an empty table.
    const auto count
        = [&](const QString& sql) { return run(db.select(sql)).first().values().first().toLongLong(); };
    std::printf("backup of %lld progress rows and %lld days, one run each\n",
        count(u"SELECT COUNT(*) FROM progress"_s), count(u"SELECT COUNT(*) FROM daily_activity"_s));

    const QString path = fixture.dir.filePath(u"backup.json"_s);
    ui::BackupService backup(page);
    print("export (read, write the file)", millisecondsOnce([&] { return backup.exportAsync(path); }));
    std::printf("  file size %.1f MB\n", double(QFile(path).size()) / 1e6);
    print("import over the same rows (read, parse, merge)",
        millisecondsOnce([&] { return backup.importAsync(path); }));
    std::printf("  message: %s\n", qPrintable(backup.messageText()));
    // The words stay, because progress rows refer to them by word_id.
    run(db.execute(u"DELETE FROM progress"_s));
    run(db.execute(u"DELETE FROM daily_activity"_s));
    print("import into an empty history", millisecondsOnce([&] { return backup.importAsync(path); }));
    std::printf("  message: %s, %lld progress rows\n", qPrintable(backup.messageText()),
        count(u"SELECT COUNT(*) FROM progress"_s));
    return 0;
}
