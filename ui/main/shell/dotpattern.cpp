/*
 * Paints the window's faint grid of dots, giving each dot an opacity from its strength at that
 * place.
 */
#include "main/shell/dotpattern.h"

#include <algorithm>
#include <cmath>
#include <QPainter>

namespace mirvo::ui {

double dotStrength(double fromOuter, double y, double width, double height)
{
    if (width <= 0 || height <= 0)
        return 0;
    const double t = std::clamp(fromOuter / width, 0.0, 1.0);
    // Two straight pieces that meet at 0.15: a quarter of the way in gives 0.375, three quarters
    // gives 0.075.
    const double linear = t < 0.5 ? 0.6 + (0.15 - 0.6) * (t / 0.5) : 0.15 * (1 - (t - 0.5) / 0.5);
    const double dx = fromOuter / width;
    const double dy = (y - 0.6 * height) / (0.8 * height);
    const double elliptic = std::max(0.0, 1 - std::hypot(dx, dy));
    return linear + elliptic * (1 - linear); // the two masks laid over each other
}

DotPattern::DotPattern(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(false);
}

void DotPattern::paint(QPainter* painter)
{
    const double half = width() / 2;
    for (int y = 0; y < height(); y += grid) {
        for (int x = 0; x < width(); x += grid) {
            const bool left = x < half;
            // The right half measures from the right edge, which mirrors the left one; both fade
            // towards the middle of the window.
            const double strength = dotStrength(left ? x : width() - x, y, half, height());
            if (strength <= 0)
                continue;
            painter->fillRect(
                x, y, 1, 1, QColor::fromRgbF(88 / 255.0, 166 / 255.0, 1, float(0.035 * strength)));
        }
    }
}

} // namespace mirvo::ui
