/*
 * Checks the arithmetic that puts an overlay card on a screen. The first tests take the parts one
 * by one: a position name and two sizes give a corner, device pixels become logical ones, and
 * sizes and corners are brought into bounds. The card tests then run placeCard, whose result
 * combines these rules, on the monitor layout that desk returns. Only numbers are involved, so the
 * tests run without a GUI application.
 */
#include "commands/placement.h"

#include <QTest>

using namespace Qt::StringLiterals;
using mirvo::host::CardPlacement;
using mirvo::host::clampOverlaySize;
using mirvo::host::keepInside;
using mirvo::host::Monitor;
using mirvo::host::placeCard;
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
        // The margin is 20 at the top and the sides and 60 at the bottom. Right is 1920 - 240 - 20
        // = 1660 and bottom is 1080 - 120 - 60 = 900. Centred values are half the free space:
        // (1920 - 240) / 2 = 840 and (1080 - 120) / 2 = 480.
        QTest::newRow("top-left") << u"top-left"_s << fullHd << card << QPointF(20, 20);
        QTest::newRow("top-center") << u"top-center"_s << fullHd << card << QPointF(840, 20);
        QTest::newRow("top-right") << u"top-right"_s << fullHd << card << QPointF(1660, 20);
        QTest::newRow("center-left") << u"center-left"_s << fullHd << card << QPointF(20, 480);
        QTest::newRow("center-right") << u"center-right"_s << fullHd << card << QPointF(1660, 480);
        QTest::newRow("bottom-left") << u"bottom-left"_s << fullHd << card << QPointF(20, 900);
        QTest::newRow("bottom-center") << u"bottom-center"_s << fullHd << card << QPointF(840, 900);
        QTest::newRow("bottom-right") << u"bottom-right"_s << fullHd << card << QPointF(1660, 900);
        // Names are compared exactly. Other capitals, a leading blank, an empty name and the plain
        // "center" are unknown names, and those fall back to top-right, here (1660, 20).
        QTest::newRow("capitals") << u"Top-Right"_s << fullHd << card << QPointF(1660, 20);
        QTest::newRow("unknown") << u"middle"_s << fullHd << card << QPointF(1660, 20);
        QTest::newRow("center") << u"center"_s << fullHd << card << QPointF(1660, 20);
        QTest::newRow("empty") << QString() << fullHd << card << QPointF(1660, 20);
        QTest::newRow("padded") << u" top-left"_s << fullHd << card << QPointF(1660, 20);
        // (1366 - 245) / 2 = 560.5 keeps its fraction; rounding is left to a later step.
        QTest::newRow("odd sizes not rounded")
            << u"bottom-center"_s << QSizeF(1366, 768) << QSizeF(245, 125) << QPointF(560.5, 583);
        // placeOverlay does not clamp: 300 - 400 - 20 = -120 and 200 - 300 - 60 = -160. Keeping
        // the window reachable is the work of keepInside.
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
        // 360 / 1.5 = 240 and 180 / 1.5 = 120. Both sizes must be logical before placeOverlay sees
        // them, because its margins are fixed numbers; the corner then equals that of the unscaled
        // bottom-right row.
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
        // Close to the largest double. Converting it to int before clamping would be undefined
        // behaviour, so the limits have to be applied to the doubles first.
        const double huge = 1e308;
        // Corners are rounded to the nearest pixel: 100.4 becomes 100 and 50.6 becomes 51.
        QTest::newRow("inside") << QSizeF(240, 120) << QSize(240, 120) << QPointF(100.4, 50.6)
                                << QPoint(100, 51);
        // The smallest size is 160 x 80 and, by the next row, the largest is 400 x 300.
        QTest::newRow("too small") << QSizeF(1, 1) << QSize(160, 80) << QPointF(0, 0) << QPoint(0, 0);
        // The desktop below spans x from -1920 to 1920 and y from 0 to 1080, so the corner ends at
        // the left edge and at 1080 - 300 = 780.
        QTest::newRow("too large") << QSizeF(huge, huge) << QSize(400, 300) << QPointF(-huge, huge)
                                   << QPoint(-1920, 780);
        // The whole window has to fit, not just its corner: 1920 - 300 = 1620. The y of -5 is
        // raised to 0.
        QTest::newRow("past the right edge")
            << QSizeF(300, 150) << QSize(300, 150) << QPointF(1900, -5) << QPoint(1620, 0);
    }

    void bounds()
    {
        QFETCH(QSizeF, requested);
        QFETCH(QSize, size);
        QFETCH(QPointF, corner);
        QFETCH(QPoint, placed);
        // The expected size is passed on to keepInside rather than the computed one, so the two
        // functions are checked independently.
        QCOMPARE(clampOverlaySize(requested), size);
        // Two monitors side by side: the left one at negative coordinates.
        QCOMPARE(keepInside(corner, size, QRect(-1920, 0, 3840, 1080)), placed);
    }

    // A virtual desktop: the primary at the origin with a task bar, a 200 % monitor left of
    // and above it, a 150 % one above it and a small 125 % one right of it.
    static QList<Monitor> desk()
    {
        return {{u"HDMI-1"_s, QRect(-2560, -360, 1280, 720), 2, false},
            {u"DP-1"_s, QRect(0, 0, 1920, 1080), 1, true},
            {u"eDP-1"_s, QRect(0, -720, 1280, 680), 1.5, false},
            {u"DP-2"_s, QRect(1920, 0, 320, 240), 1.25, false}};
    }

    void card_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("monitor");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QSize>("devicePixels");

        const QSizeF card(240, 120);
        const QSize primaryCard(240, 120);
        const QSize doubleCard(480, 240);
        // The geometry is in desktop coordinates and logical pixels; devicePixels is its size
        // times the scale of the monitor, so the two agree here at scale 1.
        QTest::newRow("primary by empty name")
            << QString() << u"top-right"_s << card << u"DP-1"_s << QRect(1660, 20, 240, 120) << primaryCard;
        QTest::newRow("primary, bottom positions keep clear of a task bar")
            << QString() << u"bottom-right"_s << card << u"DP-1"_s << QRect(1660, 900, 240, 120)
            << primaryCard;
        QTest::newRow("primary by name")
            << u"DP-1"_s << u"center-left"_s << card << u"DP-1"_s << QRect(20, 480, 240, 120) << primaryCard;
        QTest::newRow("unknown name: primary")
            << u"DP-9"_s << u"top-left"_s << card << u"DP-1"_s << QRect(20, 20, 240, 120) << primaryCard;
        // Monitor names are compared with their case, unlike a lookup that would accept hdmi-1 for
        // HDMI-1.
        QTest::newRow("name differs in case: primary")
            << u"hdmi-1"_s << u"top-left"_s << card << u"DP-1"_s << QRect(20, 20, 240, 120) << primaryCard;

        // The offsets within the monitor are added to its origin (-2560, -360). Left is -2560 + 20
        // = -2540, centre is -2560 + (1280 - 240) / 2 = -2040 and right is -2560 + 1280 - 240 - 20
        // = -1540. Vertically, top is -360 + 20 = -340, centre is -360 + 300 = -60 and bottom is
        // -360 + 720 - 120 - 60 = 180.
        const struct
        {
            const char* position;
            QPoint corner;
        } left[] = {{"top-left", {-2540, -340}}, {"top-center", {-2040, -340}}, {"top-right", {-1540, -340}},
            {"center-left", {-2540, -60}}, {"center-right", {-1540, -60}}, {"bottom-left", {-2540, 180}},
            {"bottom-center", {-2040, 180}}, {"bottom-right", {-1540, 180}}};
        // addRow takes a printf format, hence the doubled percent sign; newRow takes its name
        // literally.
        for (const auto& [position, corner] : left)
            QTest::addRow("negative origin, 200 %%, %s", position)
                << u"HDMI-1"_s << QString::fromLatin1(position) << card << u"HDMI-1"_s
                << QRect(corner, QSize(240, 120)) << doubleCard;

        // x is (1280 - 250) / 2 = 515 and y is -720 + 680 - 125 - 60 = -225. In device pixels the
        // height is 125 * 1.5 = 187.5, rounded up to 188.
        QTest::newRow("above the primary, 150 %, odd size")
            << u"eDP-1"_s << u"bottom-center"_s << QSizeF(250, 125) << u"eDP-1"_s
            << QRect(515, -225, 250, 125) << QSize(375, 188);
        // 400 x 300 is within the allowed range but not within this 320 x 240 monitor. Once
        // shrunk, the card fills it and the margins give way, so the corner is the monitor's own.
        // 320 * 1.25 = 400 and 240 * 1.25 = 300 device pixels.
        QTest::newRow("larger than the monitor: shrunk to it")
            << u"DP-2"_s << u"bottom-right"_s << QSizeF(400, 300) << u"DP-2"_s << QRect(1920, 0, 320, 240)
            << QSize(400, 300);
        // The corner follows from the clamped size, not the requested one: 1920 - 400 - 20 = 1500.
        QTest::newRow("larger than the range: brought into it")
            << QString() << u"top-right"_s << QSizeF(1e6, 1e6) << u"DP-1"_s << QRect(1500, 20, 400, 300)
            << QSize(400, 300);
        // Only the position falls back to top-right; the chosen monitor is kept.
        QTest::newRow("unknown position on a chosen monitor")
            << u"HDMI-1"_s << u"middle"_s << card << u"HDMI-1"_s << QRect(-1540, -340, 240, 120)
            << doubleCard;
    }

    void card()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, position);
        QFETCH(QSizeF, size);
        QFETCH(QString, monitor);
        QFETCH(QRect, geometry);
        QFETCH(QSize, devicePixels);
        const QList<Monitor> monitors = desk();
        const std::optional<CardPlacement> placed = placeCard(monitors, chosen, position, size);
        // Ends the test here if there is no placement, so the dereferences below are reached only
        // with a value.
        QVERIFY(placed);
        QCOMPARE(placed->monitor, monitor);
        QCOMPARE(placed->geometry, geometry);
        QCOMPARE(placed->devicePixels, devicePixels);
    }

    void cardWithoutPrimaryOrMonitors()
    {
        QList<Monitor> monitors = desk();
        for (Monitor& m : monitors)
            m.primary = false;
        // No monitor marked primary: the first one stands in.
        const auto placed = placeCard(monitors, u"gone"_s, u"top-left"_s, QSizeF(240, 120));
        QVERIFY(placed);
        QCOMPARE(placed->monitor, u"HDMI-1"_s);
        QCOMPARE(placed->geometry.topLeft(), QPoint(-2540, -340));
        // With no monitors there is nothing to stand in, and the result is empty; callers have to
        // test it before use.
        QVERIFY(!placeCard({}, QString(), u"top-left"_s, QSizeF(240, 120)));
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
