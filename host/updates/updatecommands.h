#pragma once

#include "commands/commandbridge.h"

namespace mirvo::store {
class EventBus;
}

namespace mirvo::host {

class Updater;

// Published while install_update downloads, with `kind` "start" (and `total`, 0 when
// unknown), "chunk" (and `length`) or "finish".
inline constexpr char updateProgressEvent[] = "update-progress";

// check_update: null, or { version } of a newer release.
// install_update (`version`): downloads, verifies and installs the release that the last
// check found, reporting progress on the bus; one install at a time.
// restart_app: ends Mirvo and starts it again.
void addUpdateCommands(CommandBridge& bridge, std::shared_ptr<Updater> updater, store::EventBus& bus);

} // namespace mirvo::host
