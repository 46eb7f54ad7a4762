#pragma once

#include "store/databasebridge.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantList>

namespace mirvo::store {

// What a backup holds of the store: every progress and daily row, and every setting but
// the secrets and the account's e-mail.
struct BackupTables
{
    Rows progress;
    Rows daily;
    Rows settings;
};
QCoro::Task<BackupTables> fetchBackupTables(DatabaseBridge& db);

// Writes a backup's progress rows (id, word_id, language, ease_factor, interval,
// repetitions, next_review, last_review) and daily rows (date, words_reviewed,
// words_learned) over the stored ones, one statement each, in order and in one
// transaction; the first statement that fails ends it, keeping what was written.
QCoro::Task<> mergeBackupRows(DatabaseBridge& db, QList<QVariantList> progress, QList<QVariantList> daily);

} // namespace mirvo::store
