#pragma once

#include "app/singleinstance.h"

#include <QCoro/QCoroTask>

namespace mirvo::store {
class DatabaseBridge;
class EventBus;
} // namespace mirvo::store

namespace mirvo::host {

// Whether the command line asks for `--import FILE [--library NAME]`.
[[nodiscard]] bool isImportCommand(int argc, char* argv[]);

// Runs the command line's import: hands the file to the running Mirvo (starting one when
// none runs), prints its answer and returns the process's exit code. Needs no display.
[[nodiscard]] int runImportCommand(int argc, char* argv[]);

// What the running Mirvo does with a handed-over import: reads the file off the GUI
// thread, imports it once the store is ready and tells the pages (event
// "word-list-imported"). Exit code 0 when any word was imported.
[[nodiscard]] QCoro::Task<ImportAnswer> answerImportRequest(
    store::DatabaseBridge& db, store::EventBus& bus, ImportRequest request);

} // namespace mirvo::host
