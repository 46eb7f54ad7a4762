#include "commands/placement.h"

namespace mirvo::host {

QPointF placeOverlay(const QString& position, QSizeF monitor, QSizeF overlay)
{
    const double left = overlayMargin;
    const double centreX = (monitor.width() - overlay.width()) * 0.5;
    const double right = monitor.width() - overlay.width() - overlayMargin;
    const double top = overlayMargin;
    const double centreY = (monitor.height() - overlay.height()) * 0.5;
    const double bottom = monitor.height() - overlay.height() - overlayMargin - overlayBottomExtra;

    if (position == u"top-left")
        return {left, top};
    if (position == u"top-center")
        return {centreX, top};
    if (position == u"center-left")
        return {left, centreY};
    if (position == u"center-right")
        return {right, centreY};
    if (position == u"bottom-left")
        return {left, bottom};
    if (position == u"bottom-center")
        return {centreX, bottom};
    if (position == u"bottom-right")
        return {right, bottom};
    return {right, top};
}

QSizeF toLogical(QSizeF physical, double scaleFactor)
{
    return scaleFactor > 0 ? physical / scaleFactor : physical;
}

} // namespace mirvo::host
