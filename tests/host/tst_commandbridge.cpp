#include "commands/commandbridge.h"
#include "commands/overlaycommands.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::host;

namespace {

CommandResult call(const CommandBridge& bridge, const QString& name, const Json& args)
{
    return QCoro::waitFor(bridge.invoke(name, args));
}

} // namespace

class TestCommandBridge : public QObject
{
    Q_OBJECT

private slots:
    // A recording command: the handler must never run when the call is refused.
    void argumentChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("errorMentions");

        QTest::newRow("integers") << u"probe"_s
                                  << uR"({"width": 240, "height": 120, "label": "x", "on": true})"_s << true
                                  << QString();
        QTest::newRow("fractions") << u"probe"_s
                                   << uR"({"width": 240.5, "height": 1e2, "label": "", "on": false})"_s
                                   << true << QString();
        QTest::newRow("extra keys ignored")
            << u"probe"_s << uR"({"width": 1, "height": 2, "label": "x", "on": true, "x": 1})"_s << true
            << QString();
        QTest::newRow("text for a number")
            << u"probe"_s << uR"({"width": "240", "height": 120, "label": "x", "on": true})"_s << false
            << u"width"_s;
        QTest::newRow("number for a boolean")
            << u"probe"_s << uR"({"width": 1, "height": 2, "label": "x", "on": 1})"_s << false << u"on"_s;
        QTest::newRow("number for a string")
            << u"probe"_s << uR"({"width": 1, "height": 2, "label": 3, "on": true})"_s << false << u"label"_s;
        QTest::newRow("null for a number")
            << u"probe"_s << uR"({"width": null, "height": 2, "label": "x", "on": true})"_s << false
            << u"width"_s;
        QTest::newRow("missing height")
            << u"probe"_s << uR"({"width": 240, "label": "x", "on": true})"_s << false << u"height"_s;
        QTest::newRow("not an object") << u"probe"_s << u"[1, 2]"_s << false << u"probe"_s;
        QTest::newRow("unknown command") << u"no_such_command"_s << u"{}"_s << false << u"no_such_command"_s;
    }

    void argumentChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(bool, ok);
        QFETCH(QString, errorMentions);

        CommandBridge bridge;
        int runs = 0;
        bridge.add({"probe",
            {{"width", ArgType::Number}, {"height", ArgType::Number}, {"label", ArgType::String},
                {"on", ArgType::Boolean}},
            immediate([&runs](const Json& a) -> CommandResult {
                ++runs;
                return Json(a.at("width").get<double>() * 2);
            })});

        const CommandResult result = call(bridge, name, Json::parse(args.toStdString()));
        QCOMPARE(result.has_value(), ok);
        QCOMPARE(runs, ok ? 1 : 0);
        if (!ok) {
            QVERIFY2(result.error().contains(errorMentions), qPrintable(result.error()));
            if (name == u"probe")
                QVERIFY2(
                    result.error().contains(u"probe"_s), qPrintable(result.error())); // names the command
        }
    }

    void nullArgumentsMeanNone()
    {
        CommandBridge bridge;
        bridge.add({"ping", {}, immediate([](const Json&) -> CommandResult { return Json("pong"); })});
        const CommandResult result = call(bridge, u"ping"_s, nullptr);
        QVERIFY(result);
        QVERIFY(result.value() == Json("pong"));
    }

    void overlayCommandsActOnTheWindow()
    {
        QWindow main;
        QWindow overlay;
        overlay.resize(200, 200);
        overlay.setPosition(10, 10);
        WindowSet windows{&main, &overlay};
        CommandBridge bridge;
        addWindowCommands(bridge, windows);

        QVERIFY(call(bridge, u"set_overlay_size"_s, {{"width", 240}, {"height", 120}}));
        QCOMPARE(overlay.size(), QSize(240, 120));

        // Refused before the window is touched.
        QVERIFY(!call(bridge, u"set_overlay_size"_s, {{"width", "300"}, {"height", 150}}));
        QVERIFY(!call(bridge, u"set_overlay_size"_s, {{"width", 300}}));
        QCOMPARE(overlay.size(), QSize(240, 120));

        // A resize keeps the top-left corner.
        QVERIFY(call(bridge, u"set_overlay_size"_s, {{"width", 160}, {"height", 80}}));
        QCOMPARE(overlay.position(), QPoint(10, 10));

        QVERIFY(call(bridge, u"set_overlay_position"_s, {{"x", 33.0}, {"y", 44}}));
        QCOMPARE(overlay.position(), QPoint(33, 44));

        const CommandResult shown = call(bridge, u"show_overlay"_s, {{"x", 1}});
        QVERIFY(shown);
        QVERIFY(shown.value().is_null());
        QVERIFY(overlay.isVisible());
        QVERIFY(call(bridge, u"show_overlay"_s, Json::object()));
        QVERIFY(overlay.isVisible());

        // Placed by the measured outer size on the primary screen.
        QVERIFY(call(bridge, u"set_overlay_position_by_name"_s, {{"position", "bottom-left"}}));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int bottom = screen.bottom() + 1 - overlay.frameGeometry().height() - 60;
        QCOMPARE(overlay.position(), QPoint(screen.left() + 20, bottom));

        QVERIFY(call(bridge, u"hide_overlay"_s, Json::object()));
        QVERIFY(!overlay.isVisible());

        main.show();
        QVERIFY(call(bridge, u"quit_app"_s, Json::object()));
        QVERIFY(!main.isVisible());
    }

    void absentWindowsAnswerNull()
    {
        WindowSet none;
        CommandBridge bridge;
        addWindowCommands(bridge, none);
        const std::vector<std::pair<QString, Json>> calls{
            {u"show_overlay"_s, Json::object()},
            {u"hide_overlay"_s, Json::object()},
            {u"set_overlay_size"_s, {{"width", 1}, {"height", 1}}},
            {u"set_overlay_position"_s, {{"x", 1}, {"y", 1}}},
            {u"set_overlay_position_by_name"_s, {{"position", "top-left"}}},
            {u"quit_app"_s, Json::object()},
        };
        for (const auto& [name, args] : calls) {
            const CommandResult result = call(bridge, name, args);
            QVERIFY2(result, qPrintable(name));
            QVERIFY(result.value().is_null());
        }
    }
};

QTEST_MAIN(TestCommandBridge)
#include "tst_commandbridge.moc"
