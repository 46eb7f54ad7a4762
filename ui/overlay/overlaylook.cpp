/*
 * Turns a theme id, an opacity and a font size into what the card draws with: a theme's colour
 * texts, parsed colours and the smaller line sizes.
 */
#include "overlay/overlaylook.h"

#include <cmath>
#include <QRegularExpression>

namespace mirvo::ui {

const OverlayTheme& overlayTheme(QStringView id)
{
    for (const OverlayTheme& theme : OVERLAY_THEMES) {
        if (id == QStringView(theme.id))
            return theme;
    }
    return OVERLAY_THEMES.front();
}

QString cardBackground(QStringView themeBg, int opacity)
{
    const qsizetype close = themeBg.lastIndexOf(u')');
    // The alpha lies between the last comma and the closing bracket. For "rgba(8, 8, 8, 0.85)" at
    // 50, the text through that comma is kept and " 0.5" and ")" are added. A text lacking either
    // mark is returned unchanged.
    const qsizetype comma = themeBg.lastIndexOf(u',', close);
    if (close < 0 || comma < 0)
        return themeBg.toString();
    // Shortest decimal form, as a script engine writes a number: 1, 0.85, 0.2.
    const QString alpha = QString::number(opacity / 100.0, 'g', 15);
    return themeBg.left(comma + 1).toString() + u' ' + alpha + themeBg.mid(close).toString();
}

namespace {

int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

int transcriptionSize(int fontSize)
{
    // Size 20 gives 11; size 14 gives 7.7, rounded to 8 and raised to 9.
    return std::max(9, roundHalfUp(0.55 * fontSize));
}

int translationSize(int fontSize)
{
    return std::max(11, roundHalfUp(0.7 * fontSize));
}

QColor cssColor(QStringView text)
{
    static const QRegularExpression rgba(
        QStringLiteral("^rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*([0-9.]+)\\s*)?\\)$"));
    const QRegularExpressionMatch match = rgba.match(text.trimmed());
    if (match.hasMatch()) {
        QColor color(
            match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
        // Without a fourth number the colour stays opaque; an alpha above 1 counts as 1.
        if (match.hasCaptured(4))
            color.setAlphaF(std::clamp(match.capturedView(4).toDouble(), 0.0, 1.0));
        return color;
    }
    return QColor::fromString(text.trimmed());
}

} // namespace mirvo::ui
