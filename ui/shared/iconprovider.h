#pragma once

#include <QQuickImageProvider>

namespace mirvo::ui {

// Draws the shared line icons: "image://icon/<name>?color=<colour>&stroke=<width>". The
// SVGs are drawn on a 24-unit grid in currentColor with stroke width 2; both are replaced.
class IconProvider : public QQuickImageProvider
{
public:
    IconProvider();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The icon's SVG text with its colour and stroke width set; empty for an unknown name.
    [[nodiscard]] static QByteArray styledSvg(
        const QString& name, const QColor& color, double stroke, bool filled = false);
};

} // namespace mirvo::ui
