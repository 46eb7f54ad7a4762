/*
 * Computes where the overlay card goes, as plain arithmetic on sizes and rectangles with no state
 * kept between calls. placeCard picks the monitor, settles the card's size, asks placeOverlay for
 * a corner relative to that monitor, shifts it by the monitor's origin and has keepInside clamp
 * and round the result. The size must be settled first, because the right, centre and bottom
 * corners are derived from it.
 */
#include "commands/placement.h"

#include <algorithm>

namespace mirvo::host {

QPointF placeOverlay(const QString& position, QSizeF monitor, QSizeF overlay)
{
    const double left = overlayMargin;
    const double centreX = (monitor.width() - overlay.width()) * 0.5;
    const double right = monitor.width() - overlay.width() - overlayMargin;
    const double top = overlayMargin;
    const double centreY = (monitor.height() - overlay.height()) * 0.5;
    // On a 1920x1080 monitor a 400x200 overlay gets right = 1920 - 400 - 20 = 1500 and bottom =
    // 1080 - 200 - 20 - 40 = 820.
    const double bottom = monitor.height() - overlay.height() - overlayMargin - overlayBottomExtra;

    using store::OverlayPosition;
    switch (store::overlayPositionNamed(position).value_or(OverlayPosition::TopRight)) {
    case OverlayPosition::TopLeft:
        return {left, top};
    case OverlayPosition::TopCenter:
        return {centreX, top};
    case OverlayPosition::TopRight:
        return {right, top};
    case OverlayPosition::CenterLeft:
        return {left, centreY};
    case OverlayPosition::CenterRight:
        return {right, centreY};
    case OverlayPosition::BottomLeft:
        return {left, bottom};
    case OverlayPosition::BottomCenter:
        return {centreX, bottom};
    case OverlayPosition::BottomRight:
        return {right, bottom};
    }
    return {right, top};
}

QSizeF toLogical(QSizeF physical, double scaleFactor)
{
    // A zero, negative or NaN factor fails the test and leaves the size as it is; 300x150 at 1.5
    // becomes 200x100.
    return scaleFactor > 0 ? physical / scaleFactor : physical;
}

QSize clampOverlaySize(QSizeF size)
{
    // Clamping before rounding means qRound only sees values within the range.
    return {qRound(std::clamp(size.width(), overlayMinSize.width(), overlayMaxSize.width())),
        qRound(std::clamp(size.height(), overlayMinSize.height(), overlayMaxSize.height()))};
}

QPoint keepInside(QPointF topLeft, QSize window, const QRect& desktop)
{
    // Clamped as doubles first: a value beyond int's range is never rounded.
    const double right
        = std::max<double>(desktop.left(), double(desktop.left()) + desktop.width() - window.width());
    // std::clamp needs its upper bound no lower than its lower one, hence the max: a window 1200
    // high on a desktop 1080 high from 0 gives max(0, -120) = 0, so its top edge wins.
    const double bottom
        = std::max<double>(desktop.top(), double(desktop.top()) + desktop.height() - window.height());
    return {qRound(std::clamp(topLeft.x(), double(desktop.left()), right)),
        qRound(std::clamp(topLeft.y(), double(desktop.top()), bottom))};
}

std::optional<CardPlacement> placeCard(
    std::span<const Monitor> monitors, const QString& chosen, const QString& position, QSizeF size)
{
    if (monitors.empty())
        return std::nullopt;
    const auto named = std::ranges::find(monitors, chosen, &Monitor::name);
    const auto primary = std::ranges::find(monitors, true, &Monitor::primary);
    // The isEmpty test keeps an empty choice from matching a monitor that has an empty name.
    const Monitor& monitor = !chosen.isEmpty() && named != monitors.end() ? *named
        : primary != monitors.end()                                       ? *primary
                                                                          : monitors.front();

    // The whole monitor: the bottom positions already keep clear of a task bar.
    const QRect area = monitor.geometry;
    const QSize wanted = clampOverlaySize(size);
    // The floor of 1 keeps the card from becoming empty on a monitor that reports a zero width or
    // height.
    const QSize card(std::max(1, std::min(wanted.width(), area.width())),
        std::max(1, std::min(wanted.height(), area.height())));
    const QPointF corner
        = QPointF(area.topLeft()) + placeOverlay(position, QSizeF(area.size()), QSizeF(card));
    const double scale = monitor.scale > 0 ? monitor.scale : 1;
    return CardPlacement{.monitor = monitor.name,
        .geometry = QRect(keepInside(corner, card, area), card),
        .devicePixels = QSize(qRound(card.width() * scale), qRound(card.height() * scale))};
}

} // namespace mirvo::host
