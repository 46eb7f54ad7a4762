#pragma once

#include "commands/commandbridge.h"
#include "commands/placement.h"
#include "commands/windowset.h"

#include <optional>
#include <QList>
#include <QSizeF>

namespace mirvo::host {

// show_overlay, hide_overlay, set_overlay_size, set_overlay_position,
// set_overlay_position_by_name (optional "screen": a monitor's name, empty for the primary)
// and quit_app. `windows` must outlive the bridge.
void addWindowCommands(CommandBridge& bridge, const WindowSet& windows);

// The monitors the application knows now, the primary marked.
[[nodiscard]] QList<Monitor> currentMonitors();

// Places the card on the monitor named `screen` (the primary when empty or not plugged in)
// at `position`, at its current size, and keeps following that choice: when monitors come,
// go or the primary changes, the card is placed again. No `screen` keeps the monitor chosen
// before. Returns false when no monitor is known (the window stays put).
bool placeCardWindow(QWindow& card, const std::optional<QString>& screen, const QString& position);

// Shows the overlay above everything else without giving it focus.
void showOverlayWindow(QWindow& window);

} // namespace mirvo::host
