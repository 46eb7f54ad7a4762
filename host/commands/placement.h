#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

namespace mirvo::host {

inline constexpr double overlayMargin = 20;
inline constexpr double overlayBottomExtra = 40; // keeps clear of a bottom task bar

inline constexpr const char16_t* positionNames[] = {
    u"top-left",    u"top-center",  u"top-right",     u"center-left",
    u"center-right", u"bottom-left", u"bottom-center", u"bottom-right",
};

// Top-left corner of the overlay for a position name, in logical pixels relative to the
// primary monitor's origin. Names match exactly; any other text places as "top-right".
// Not rounded and not clamped: an overlay larger than the monitor goes negative.
[[nodiscard]] QPointF placeOverlay(const QString& position, QSizeF monitor, QSizeF overlay);

// Physical pixels to logical ones at a monitor's scale factor.
[[nodiscard]] QSizeF toLogical(QSizeF physical, double scaleFactor);

} // namespace mirvo::host
