#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace mirvo::ui {

// How strongly a background dot shows (0..1) in one half of the window: `fromOuter` px
// from the window's outer edge, `y` px down, in a half of `width` x `height`. A linear
// fade (0.6 at the edge, 0.15 mid-way, 0 at the inner edge) joined with an ellipse of
// 100 % x 80 % centred on the outer edge at 60 % of the height.
[[nodiscard]] double dotStrength(double fromOuter, double y, double width, double height);

// The main window's background: 1 px dots of rgba(88, 166, 255, 0.035) on a 28 px grid,
// strongest at the outer edges. Decorative; takes no input.
class DotPattern : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DotPattern(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    static constexpr int grid = 28;
};

} // namespace mirvo::ui
