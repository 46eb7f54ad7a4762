/*
 * Tests the command bridge from the caller's side: commands are registered on a fresh
 * CommandBridge, invoked by name with JSON arguments, and judged by the result or error text, by
 * the captured log, or by what happened to QWindow objects. call() drives the asynchronous invoke
 * to its end, so the tests read as straight-line code. A slot ending in _data fills a table, and
 * the slot of the same name without the ending runs once per row.
 */
#include "commands/commandbridge.h"
#include "commands/overlaycommands.h"
#include "logcapture.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::host;
using mirvo::testing::LogCapture;

namespace {

// Used as the password in the logging test, so finding it in a log line means that arguments
// leaked.
constexpr char secret[] = "hunter2-secret";

// waitFor runs an event loop until the task is done, so timers fire and queued calls arrive
// meanwhile. A handler that never finished would hang the test here.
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
        // What the error text has to contain: the argument's name when one argument is at fault,
        // the command's name when the call as a whole is refused. Rows that succeed leave it
        // empty, and it is not looked at.
        QTest::addColumn<QString>("errorMentions");

        QTest::newRow("integers") << u"probe"_s
                                  << uR"({"width": 240, "height": 120, "label": "x", "on": true})"_s << true
                                  << QString();
        // Number takes any JSON number: 240.5 has a fraction, and 1e2 is parsed as floating point
        // although it is whole. The empty label shows that an empty string still counts as a
        // string.
        QTest::newRow("fractions") << u"probe"_s
                                   << uR"({"width": 240.5, "height": 1e2, "label": "", "on": false})"_s
                                   << true << QString();
        QTest::newRow("extra keys ignored")
            << u"probe"_s << uR"({"width": 1, "height": 2, "label": "x", "on": true, "x": 1})"_s << true
            << QString();
        QTest::newRow("text for a number")
            << u"probe"_s << uR"({"width": "240", "height": 120, "label": "x", "on": true})"_s << false
            << u"width"_s;
        // Types are not converted into each other: 1 does not pass for true.
        QTest::newRow("number for a boolean")
            << u"probe"_s << uR"({"width": 1, "height": 2, "label": "x", "on": 1})"_s << false << u"on"_s;
        QTest::newRow("number for a string")
            << u"probe"_s << uR"({"width": 1, "height": 2, "label": 3, "on": true})"_s << false << u"label"_s;
        // A key that is present but null is refused like a wrong type, not read as 0.
        QTest::newRow("null for a number")
            << u"probe"_s << uR"({"width": null, "height": 2, "label": "x", "on": true})"_s << false
            << u"width"_s;
        QTest::newRow("missing height")
            << u"probe"_s << uR"({"width": 240, "label": "x", "on": true})"_s << false << u"height"_s;
        // Valid JSON, but without named members, so no single argument can be blamed and the error
        // names the command.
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
        // One command with arguments of all three types used here, so each row can spoil a single
        // one. The handler reads width without checking it, relying on the bridge to have refused
        // anything but a number. It captures runs by reference, which holds because the call ends
        // inside this function.
        bridge.add({"probe",
            {{"width", ArgType::Number}, {"height", ArgType::Number}, {"label", ArgType::String},
                {"on", ArgType::Boolean}},
            immediate([&runs](const Json& a) -> CommandResult {
                ++runs;
                return Json(a.at("width").get<double>() * 2);
            })});

        // The arguments start as text and go through the parser, so 240, 240.5 and 1e2 arrive as
        // the kinds of number the parser makes of them.
        const CommandResult result = call(bridge, name, Json::parse(args.toStdString()));
        QCOMPARE(result.has_value(), ok);
        QCOMPARE(runs, ok ? 1 : 0);
        if (!ok) {
            QVERIFY2(result.error().contains(errorMentions), qPrintable(result.error()));
            // Rows for probe must name the command as well as the argument. The row for the
            // unknown command already has its name in errorMentions.
            if (name == u"probe")
                QVERIFY2(
                    result.error().contains(u"probe"_s), qPrintable(result.error())); // names the command
        }
    }

    void nullArgumentsMeanNone()
    {
        CommandBridge bridge;
        bridge.add({"ping", {}, immediate([](const Json&) -> CommandResult { return Json("pong"); })});
        // nullptr becomes a JSON null, which must pass where an object is expected, as the command
        // takes no arguments.
        const CommandResult result = call(bridge, u"ping"_s, nullptr);
        QVERIFY(result);
        QVERIFY(result.value() == Json("pong"));
    }

    // One line per failed call, naming the command and its error; never the arguments.
    void failuresAreLoggedOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("ok");

        const QString password = QString::fromLatin1(secret);
        const QString signIn = uR"({"user": "ann", "password": "%1"})"_s.arg(password);
        // The failing rows stop at different stages: in the handler, in the handler after a
        // suspension, at the look-up of the name, and at the argument checks. The same logging
        // rule has to hold for all of them.
        QTest::newRow("handler fails") << u"sign_in"_s << signIn << false;
        QTest::newRow("handler fails after a wait") << u"sign_in_later"_s << signIn << false;
        // echo returns the password in its result, and even then a successful call must log
        // nothing.
        QTest::newRow("succeeds") << u"echo"_s << uR"({"password": "%1"})"_s.arg(password) << true;
        QTest::newRow("unknown command") << u"no_such_command"_s << signIn << false;
        QTest::newRow("missing argument")
            << u"sign_in"_s << uR"({"password": "%1"})"_s.arg(password) << false;
        QTest::newRow("mistyped argument")
            << u"sign_in"_s << uR"({"user": 7, "password": "%1"})"_s.arg(password) << false;
        QTest::newRow("not an object") << u"sign_in"_s << uR"(["ann", "%1"])"_s.arg(password) << false;
    }

    void failuresAreLoggedOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(bool, ok);

        CommandBridge bridge;
        const std::vector<ArgSpec> credentials{{"user", ArgType::String}, {"password", ArgType::String}};
        bridge.add({"sign_in", credentials, immediate([](const Json&) -> CommandResult {
                        return std::unexpected(u"the account service refused the sign-in"_s);
                    })});
        // Takes its arguments by value, because a reference parameter of a coroutine may dangle
        // once it has suspended.
        bridge.add({"sign_in_later", credentials, [](Json) -> QCoro::Task<CommandResult> {
                        QTimer timer;
                        timer.setSingleShot(true);
                        timer.start(1);
                        // Suspends for about a millisecond, so the error comes out of a resumed
                        // coroutine and not straight from the first call.
                        co_await timer;
                        co_return std::unexpected(u"the account service did not answer"_s);
                    }});
        bridge.add({"echo", {{"password", ArgType::String}},
            immediate([](const Json& a) -> CommandResult { return a; })});

        // Made after the commands are registered, right before the call whose lines are counted.
        const LogCapture log;
        const CommandResult result = call(bridge, name, Json::parse(args.toStdString()));
        QCOMPARE(result.has_value(), ok);
        const auto lines = log.lines();
        // Has to come before lines.first(), which needs a list that is not empty: a failed
        // QCOMPARE leaves the function.
        QCOMPARE(lines.size(), ok ? 0 : 1);
        if (ok)
            return;
        QCOMPARE(lines.first().category, u"mirvo.host"_s);
        QCOMPARE(lines.first().type, QtWarningMsg);
        QVERIFY2(lines.first().text.contains(name), qPrintable(lines.first().text));
        // The caller's error text must appear in the log line unshortened, so the two can be
        // matched.
        QVERIFY2(lines.first().text.contains(result.error()), qPrintable(lines.first().text));
        QVERIFY2(!lines.first().text.contains(QLatin1StringView(secret)), qPrintable(lines.first().text));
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
        // A missing height refuses the call as a whole: the width of 300 must not be applied
        // alone.
        QVERIFY(!call(bridge, u"set_overlay_size"_s, {{"width", 300}}));
        QCOMPARE(overlay.size(), QSize(240, 120));

        // A resize keeps the top-left corner.
        QVERIFY(call(bridge, u"set_overlay_size"_s, {{"width", 160}, {"height", 80}}));
        QCOMPARE(overlay.position(), QPoint(10, 10));

        // 33.0 is a floating-point number in JSON and has to end as the whole pixel 33.
        QVERIFY(call(bridge, u"set_overlay_position"_s, {{"x", 33.0}, {"y", 44}}));
        QCOMPARE(overlay.position(), QPoint(33, 44));

        // The x must not get in the way, and the second call, on a window already shown, must
        // leave it shown.
        const CommandResult shown = call(bridge, u"show_overlay"_s, {{"x", 1}});
        QVERIFY(shown);
        QVERIFY(shown.value().is_null());
        QVERIFY(overlay.isVisible());
        QVERIFY(call(bridge, u"show_overlay"_s, Json::object()));
        QVERIFY(overlay.isVisible());

        // Placed by the measured outer size on the primary screen.
        QVERIFY(call(bridge, u"set_overlay_position_by_name"_s, {{"position", "bottom-left"}}));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // QRect::bottom() is the last row inside, hence the + 1. On a screen 1080 high that starts
        // at 0, bottom() is 1079, and a card 80 high without a frame goes to 1080 - 80 - 60 = 940.
        const int bottom = screen.bottom() + 1 - overlay.frameGeometry().height() - 60;
        QCOMPARE(overlay.position(), QPoint(screen.left() + 20, bottom));

        QVERIFY(call(bridge, u"hide_overlay"_s, Json::object()));
        QVERIFY(!overlay.isVisible());

        // Shown first, or the check after quit_app would pass whatever the command did.
        main.show();
        QVERIFY(call(bridge, u"quit_app"_s, Json::object()));
        QVERIFY(!main.isVisible());
    }

    // A monitor that is not plugged in places the card on the primary; any change of the
    // monitors places it again by the remembered choice.
    void cardFollowsTheMonitors()
    {
        QWindow main;
        QWindow overlay;
        overlay.resize(240, 120);
        WindowSet windows{&main, &overlay};
        CommandBridge bridge;
        addWindowCommands(bridge, windows);

        QVERIFY(call(
            bridge, u"set_overlay_position_by_name"_s, {{"position", "top-left"}, {"screen", "HDMI-9"}}));
        const QRect available = QGuiApplication::primaryScreen()->geometry();
        // The named corners keep 20 pixels from the left and top edges.
        const QPoint corner = available.topLeft() + QPoint(20, 20);
        QCOMPARE(overlay.position(), corner);

        // Moved away first, since the comparison below would otherwise hold without any reaction
        // to the signal.
        overlay.setPosition(corner + QPoint(300, 200));
        // Only the signal is emitted; no screen goes away, so the primary one stays valid for the
        // rest of the test.
        emit qGuiApp->screenRemoved(QGuiApplication::primaryScreen());
        // Retries while events are processed, so the card may be placed later than the signal
        // itself.
        QTRY_COMPARE(overlay.position(), corner);
        overlay.setPosition(corner + QPoint(1, 1));
        // Sends the unchanged geometry: the signal alone has to bring the card back, even from one
        // pixel off.
        emit QGuiApplication::primaryScreen()->geometryChanged(available);
        QTRY_COMPARE(overlay.position(), corner);

        // A later position without a monitor keeps the chosen one.
        QVERIFY(call(bridge, u"set_overlay_position_by_name"_s, {{"position", "top-right"}}));
        overlay.setPosition(corner);
        emit qGuiApp->primaryScreenChanged(QGuiApplication::primaryScreen());
        // Right edge, less the margin of 20, less the card's width of 240: on a screen 1920 wide
        // that starts at 0 this is 1919 + 1 - 20 - 240 = 1660.
        QTRY_COMPARE(overlay.position(), QPoint(available.right() + 1 - 20 - 240, available.top() + 20));
    }

    void absentWindowsAnswerNull()
    {
        // No window is set here, yet the commands must succeed and answer null, so a caller need
        // not know which windows exist.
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
            // The command's name is the failure message, as the loop would not otherwise tell
            // which call failed.
            QVERIFY2(result, qPrintable(name));
            QVERIFY(result.value().is_null());
        }
    }
};

// Supplies main() with the application object that the windows and screens above need. The moc
// output is included after it because a Q_OBJECT class defined in a .cpp file needs its
// meta-object code in the same unit.
QTEST_MAIN(TestCommandBridge)
#include "tst_commandbridge.moc"
