#include "store/backupstore.h"

#include "store/settingskeys.h"

namespace mirvo::store {

using namespace Qt::StringLiterals;

QCoro::Task<BackupTables> fetchBackupTables(DatabaseBridge& db)
{
    BackupTables tables;
    tables.progress = co_await db.select(u"SELECT * FROM progress"_s);
    tables.daily = co_await db.select(u"SELECT * FROM daily_activity"_s);
    QStringList marks;
    QVariantList leftOut;
    for (const SettingEntry& entry : SETTINGS) {
        if (!entry.inBackups()) {
            leftOut.append(QString::fromUtf16(entry.name));
            marks.append(u"$%1"_s.arg(leftOut.size()));
        }
    }
    tables.settings = co_await db.select(
        u"SELECT * FROM settings WHERE key NOT IN (%1)"_s.arg(marks.join(u", "_s)), std::move(leftOut));
    co_return tables;
}

QCoro::Task<> mergeBackupRows(DatabaseBridge& db, QList<QVariantList> progress, QList<QVariantList> daily)
{
    // The statements run as one batch: a large file takes a moment, not one round trip
    // per row.
    const QString progressRow
        = u"INSERT OR REPLACE INTO progress (id, word_id, language, ease_factor, interval,"
          u" repetitions, next_review, last_review)"
          u" VALUES ($1, $2, $3, $4, $5, $6, $7, $8)"_s;
    const QString dailyRow
        = u"INSERT OR REPLACE INTO daily_activity (date, words_reviewed, words_learned) VALUES ($1, $2, $3)"_s;
    QList<DatabaseBridge::Step> steps;
    steps.reserve(progress.size() + daily.size() + 1);
    // A replaced row leaves its word without one and fires no trigger: every library is
    // checked for missing rows again.
    steps.append({u"DELETE FROM progress_complete"_s, {}});
    for (QVariantList& params : progress)
        steps.append({progressRow, std::move(params)});
    for (QVariantList& params : daily)
        steps.append({dailyRow, std::move(params)});
    co_await db.executeInOrder(std::move(steps));
}

} // namespace mirvo::store
