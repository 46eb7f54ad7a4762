#include "commands/placement.h"

#include <QTest>

using namespace Qt::StringLiterals;
using mirvo::host::clampOverlaySize;
using mirvo::host::keepInside;
using mirvo::host::placeOverlay;
using mirvo::host::toLogical;

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void rule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSizeF>("monitor");
        QTest::addColumn<QSizeF>("overlay");
        QTest::addColumn<QPointF>("expected");

        const QSizeF fullHd(1920, 1080);
        const QSizeF card(240, 120);
        QTest::newRow("top-left") << u"top-left"_s << fullHd << card << QPointF(20, 20);
        QTest::newRow("top-center") << u"top-center"_s << fullHd << card << QPointF(840, 20);
        QTest::newRow("top-right") << u"top-right"_s << fullHd << card << QPointF(1660, 20);
        QTest::newRow("center-left") << u"center-left"_s << fullHd << card << QPointF(20, 480);
        QTest::newRow("center-right") << u"center-right"_s << fullHd << card << QPointF(1660, 480);
        QTest::newRow("bottom-left") << u"bottom-left"_s << fullHd << card << QPointF(20, 900);
        QTest::newRow("bottom-center") << u"bottom-center"_s << fullHd << card << QPointF(840, 900);
        QTest::newRow("bottom-right") << u"bottom-right"_s << fullHd << card << QPointF(1660, 900);
        QTest::newRow("capitals") << u"Top-Right"_s << fullHd << card << QPointF(1660, 20);
        QTest::newRow("unknown") << u"middle"_s << fullHd << card << QPointF(1660, 20);
        QTest::newRow("center") << u"center"_s << fullHd << card << QPointF(1660, 20);
        QTest::newRow("empty") << QString() << fullHd << card << QPointF(1660, 20);
        QTest::newRow("padded") << u" top-left"_s << fullHd << card << QPointF(1660, 20);
        QTest::newRow("odd sizes not rounded")
            << u"bottom-center"_s << QSizeF(1366, 768) << QSizeF(245, 125) << QPointF(560.5, 583);
        QTest::newRow("larger than the screen")
            << u"bottom-right"_s << QSizeF(300, 200) << QSizeF(400, 300) << QPointF(-120, -160);
    }

    void rule()
    {
        QFETCH(QString, name);
        QFETCH(QSizeF, monitor);
        QFETCH(QSizeF, overlay);
        QFETCH(QPointF, expected);
        QCOMPARE(placeOverlay(name, monitor, overlay), expected);
    }

    void scaledMonitor()
    {
        // 2880 x 1620 at 150 %, the overlay measured at 360 x 180 physical pixels.
        const QSizeF monitor = toLogical(QSizeF(2880, 1620), 1.5);
        const QSizeF overlay = toLogical(QSizeF(360, 180), 1.5);
        QCOMPARE(monitor, QSizeF(1920, 1080));
        QCOMPARE(overlay, QSizeF(240, 120));
        QCOMPARE(placeOverlay(u"bottom-right"_s, monitor, overlay), QPointF(1660, 900));
    }

    // Sizes come into the overlay's range; corners stay on the desktop, so the window
    // is never sent beyond reach (or beyond what an int can hold).
    void bounds_data()
    {
        QTest::addColumn<QSizeF>("requested");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<QPoint>("placed");
        const double huge = 1e308;
        QTest::newRow("inside") << QSizeF(240, 120) << QSize(240, 120) << QPointF(100.4, 50.6)
                                << QPoint(100, 51);
        QTest::newRow("too small") << QSizeF(1, 1) << QSize(160, 80) << QPointF(0, 0) << QPoint(0, 0);
        QTest::newRow("too large") << QSizeF(huge, huge) << QSize(400, 300) << QPointF(-huge, huge)
                                   << QPoint(-1920, 780);
        QTest::newRow("past the right edge")
            << QSizeF(300, 150) << QSize(300, 150) << QPointF(1900, -5) << QPoint(1620, 0);
    }

    void bounds()
    {
        QFETCH(QSizeF, requested);
        QFETCH(QSize, size);
        QFETCH(QPointF, corner);
        QFETCH(QPoint, placed);
        QCOMPARE(clampOverlaySize(requested), size);
        // Two monitors side by side: the left one at negative coordinates.
        QCOMPARE(keepInside(corner, size, QRect(-1920, 0, 3840, 1080)), placed);
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
