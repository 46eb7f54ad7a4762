/*
 * Turns an icon id with query options into a raster image. requestImage splits the id, settles
 * colour, stroke and fill, has styledSvg rewrite the SVG text and renders that onto a transparent
 * image. An icon that cannot be found still yields an image of the target size, left blank.
 */
#include "shared/iconprovider.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace mirvo::ui {

IconProvider::IconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }

QByteArray IconProvider::styledSvg(const QString& name, const QColor& color, double stroke, bool filled)
{
    // The name becomes part of a resource path, so one with a slash or a dot, such as "a/b" or
    // "a.svg", gives no SVG.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'.'))
        return {};
    QFile file(QStringLiteral(":/Mirvo/Shared/icons/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    const QByteArray opacity = QByteArray::number(color.alphaF(), 'g', 3);
    // The alpha goes into its own attribute because HexRgb leaves it out. The match is on exact
    // text, so differently spelled attributes stay as they are.
    svg.replace("stroke=\"currentColor\"",
        "stroke=\"" + color.name(QColor::HexRgb).toLatin1() + "\" stroke-opacity=\"" + opacity + '"');
    svg.replace("stroke-width=\"2\"", "stroke-width=\"" + QByteArray::number(stroke, 'g', 3) + '"');
    if (filled)
        svg.replace("fill=\"none\"",
            "fill=\"" + color.name(QColor::HexRgb).toLatin1() + "\" fill-opacity=\"" + opacity + '"');
    return svg;
}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const qsizetype mark = id.indexOf(u'?');
    // Without a '?' mark is -1, and left(-1) returns the whole id.
    const QString name = id.left(mark);
    const QUrlQuery query(mark < 0 ? QString() : id.mid(mark + 1));
    QColor color = QColor::fromString(query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded));
    if (!color.isValid())
        color = Qt::white;
    bool ok = false;
    double stroke = query.queryItemValue(QStringLiteral("stroke")).toDouble(&ok);
    // Widths outside 0 to 6 fall back as unreadable ones do: "7" and "abc" both give 2.
    if (!ok || stroke <= 0 || stroke > 6)
        stroke = 2;

    const QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : QSize(24, 24);
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const bool filled = query.queryItemValue(QStringLiteral("fill")) == u"1";
    QSvgRenderer renderer(styledSvg(name, color, stroke, filled));
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    if (size)
        *size = target;
    return image;
}

} // namespace mirvo::ui
