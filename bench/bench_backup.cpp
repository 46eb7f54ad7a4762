// Prints how long exporting and importing a backup takes for a learner who has practised
// every built-in word in all fourteen learner languages for ten years: 61,600 progress
// rows and 3,650 days. Figures only.

#include "benchrun.h"
#include "main/settings/backup/backupservice.h"
#include "store/databasebridge.h"
#include "store/eventbus.h"
#include "store/pagecontext.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::store;

namespace {

using mirvo::bench::millisecondsOnce;
using mirvo::bench::print;
using mirvo::bench::run;

const QStringList languages{u"ru"_s, u"uk"_s, u"de"_s, u"fr"_s, u"es"_s, u"it"_s, u"pt"_s, u"pl"_s, u"tr"_s,
    u"ja"_s, u"ko"_s, u"zh"_s, u"ar"_s, u"hi"_s};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    DatabaseBridge db;
    EventBus bus;
    db.open(dir.filePath(u"mirvo.db"_s));
    PageContext page(u"main"_s, PageContext::OpenMode::Initialise, {db, bus, {}, dir.path()});
    run(page.openDatabase());

    for (const QString& language : languages) {
        run(db.execute(
            u"INSERT INTO progress (word_id, language, repetitions, interval, last_review)"
            " SELECT id, $1, id % 6, id % 40, datetime('now', '-' || (id % 30) || ' days') FROM words"_s,
            language));
    }
    run(db.execute(u"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3649)"
                   " INSERT INTO daily_activity (date, words_reviewed, words_learned)"
                   " SELECT date('now', '-' || i || ' days'), i % 50, i % 7 FROM n"_s));
    const auto count
        = [&](const QString& sql) { return run(db.select(sql)).first().values().first().toLongLong(); };
    std::printf("backup of %lld progress rows and %lld days, one run each\n",
        count(u"SELECT COUNT(*) FROM progress"_s), count(u"SELECT COUNT(*) FROM daily_activity"_s));

    const QString path = dir.filePath(u"backup.json"_s);
    ui::BackupService backup(page);
    print("export (read, write the file)", millisecondsOnce([&] { return backup.exportAsync(path); }));
    std::printf("  file size %.1f MB\n", double(QFile(path).size()) / 1e6);
    print("import over the same rows (read, parse, merge)",
        millisecondsOnce([&] { return backup.importAsync(path); }));
    std::printf("  message: %s\n", qPrintable(backup.messageText()));
    run(db.execute(u"DELETE FROM progress"_s));
    run(db.execute(u"DELETE FROM daily_activity"_s));
    print("import into an empty history", millisecondsOnce([&] { return backup.importAsync(path); }));
    std::printf("  message: %s, %lld progress rows\n", qPrintable(backup.messageText()),
        count(u"SELECT COUNT(*) FROM progress"_s));
    return 0;
}
