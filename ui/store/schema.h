#pragma once

#include "store/builtindata.h"
#include "store/databasebridge.h"

#include <QCoro/QCoroTask>

namespace mirvo::store {

inline constexpr char16_t SEED_VERSION[] = u"6";
inline constexpr int SEED_BATCH_SIZE = 50;
// Written into the header of every store file we create ("MRVO").
inline constexpr qint64 APPLICATION_ID = 0x4D52564F;

// Creates and migrates the schema, fills missing default settings and re-seeds the
// built-in libraries when the stored data version differs (a newer one is kept), all in
// one write transaction. A file with tables of another program is refused untouched; a
// file of ours is switched to the write-ahead log first.
QCoro::Task<> initialiseDatabase(
    DatabaseBridge& db, const QList<BuiltinLibrary>& libraries = builtinLibraries());

// Inserts the libraries and their words, SEED_BATCH_SIZE words per statement.
QCoro::Task<> seedBuiltinLibraries(DatabaseBridge& db, const QList<BuiltinLibrary>& libraries);

} // namespace mirvo::store
