#pragma once

#include "store/settingskeys.h"

#include <optional>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <span>

namespace mirvo::host {

inline constexpr double overlayMargin = 20;
inline constexpr double overlayBottomExtra = 40; // keeps clear of a bottom task bar

// Top-left corner of the overlay for a position name, in logical pixels relative to the
// primary monitor's origin. Names match exactly; any other text places as "top-right".
// Not rounded and not clamped: an overlay larger than the monitor goes negative.
[[nodiscard]] QPointF placeOverlay(const QString& position, QSizeF monitor, QSizeF overlay);

// The overlay's size range, in logical pixels: the stored width's and height's.
inline constexpr QSizeF overlayMinSize{
    double(store::settingEntry(store::SettingKey::OverlayWidth).range->min),
    double(store::settingEntry(store::SettingKey::OverlayHeight).range->min)};
inline constexpr QSizeF overlayMaxSize{
    double(store::settingEntry(store::SettingKey::OverlayWidth).range->max),
    double(store::settingEntry(store::SettingKey::OverlayHeight).range->max)};

// A finite size brought into the overlay's range.
[[nodiscard]] QSize clampOverlaySize(QSizeF size);

// A window's top-left corner moved so the window stays inside `desktop` (when it fits,
// else its top-left corner does), rounded to whole pixels. Finite input only.
[[nodiscard]] QPoint keepInside(QPointF topLeft, QSize window, const QRect& desktop);

// Physical pixels to logical ones at a monitor's scale factor.
[[nodiscard]] QSizeF toLogical(QSizeF physical, double scaleFactor);

// A monitor as the card's placement sees it.
struct Monitor
{
    QString name; // QScreen::name()
    QRect geometry; // device-independent pixels, as QScreen::geometry()
    double scale = 1; // device pixel ratio
    bool primary = false;
};

// Where the card goes and on which monitor.
struct CardPlacement
{
    QString monitor;
    QRect geometry; // device-independent pixels
    QSize devicePixels; // the card's size on that monitor
};

// The card on the monitor named `chosen` (the primary when the name is empty or no monitor
// has it; the first one when none is marked primary), placed by the position rule inside
// that monitor's whole area. The size is brought into the overlay's range, then down to
// the monitor. No monitors: nothing to place on.
[[nodiscard]] std::optional<CardPlacement> placeCard(
    std::span<const Monitor> monitors, const QString& chosen, const QString& position, QSizeF size);

} // namespace mirvo::host
