#pragma once

#include "commands/commandbridge.h"

namespace mirvo::store {
class EventBus;
}

namespace mirvo::host {

class GlobalHotkeys;

// register_hotkey, unregister_hotkey and is_hotkey_registered, each with `accelerator`:
// a registered combination publishes speak-current-word to every page when pressed.
void addHotkeyCommands(CommandBridge& bridge, std::shared_ptr<GlobalHotkeys> hotkeys, store::EventBus& bus);

} // namespace mirvo::host
