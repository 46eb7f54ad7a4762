#pragma once

#include "store/builtindata.h"
#include "store/databasebridge.h"

#include <QCoro/QCoroTask>

namespace mirvo::store {

inline constexpr char16_t SEED_VERSION[] = u"6";
inline constexpr int SEED_BATCH_SIZE = 50;

// Creates and migrates the schema, fills missing default settings and re-seeds the
// built-in libraries when the stored data version differs. Every step commits on its
// own; the version is written last, so an interrupted seed is redone at the next start.
QCoro::Task<> initialiseDatabase(DatabaseBridge& db,
                                 const QList<BuiltinLibrary>& libraries = builtinLibraries());

// Inserts the libraries and their words, SEED_BATCH_SIZE words per statement.
QCoro::Task<> seedBuiltinLibraries(DatabaseBridge& db, const QList<BuiltinLibrary>& libraries);

} // namespace mirvo::store
