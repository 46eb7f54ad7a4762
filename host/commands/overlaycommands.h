#pragma once

#include "commands/commandbridge.h"
#include "commands/windowset.h"

#include <QSizeF>

namespace mirvo::host {

// show_overlay, hide_overlay, set_overlay_size, set_overlay_position,
// set_overlay_position_by_name and quit_app. `windows` must outlive the bridge.
void addWindowCommands(CommandBridge& bridge, const WindowSet& windows);

// Moves the window by the placement rule on the primary monitor, for an overlay of
// `logicalSize`. Returns false when no primary monitor is known (the window stays put).
bool placeOnPrimaryMonitor(QWindow& window, const QString& position, QSizeF logicalSize);

// Shows the overlay above everything else without giving it focus.
void showOverlayWindow(QWindow& window);

} // namespace mirvo::host
