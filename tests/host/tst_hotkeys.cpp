/*
 * Checks how the text of a key combination is parsed, how function-key names become numbers, and
 * how the hotkey commands answer when registration cannot succeed. The parser cases are a table:
 * Qt Test calls parsing once for each row that parsing_data adds. The command test goes through a
 * CommandBridge, so it checks the results and error texts that a caller by command name gets.
 */
#include "hotkey/accelerator.h"
#include "hotkey/globalhotkeys.h"
#include "hotkey/hotkeycommands.h"
#include "store/eventbus.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::host;

Q_DECLARE_METATYPE(std::optional<Accelerator>)

class TestHotkeys : public QObject
{
    Q_OBJECT

private slots:
    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Accelerator>>("parsed");
        // The flags stand for Ctrl, Alt and Shift in that order, as the rows with a single
        // modifier show, and the key comes last.
        QTest::newRow("all modifiers")
            << u"Ctrl+Alt+Shift+F8"_s << std::optional(Accelerator{true, true, true, u"F8"_s});
        QTest::newRow("Ctrl+Space") << u"Ctrl+Space"_s
                                    << std::optional(Accelerator{true, false, false, u"Space"_s});
        QTest::newRow("key alone") << u"Escape"_s
                                   << std::optional(Accelerator{false, false, false, u"Escape"_s});
        // The first plus separates and the second is the key, so splitting the text at each plus
        // would lose it. "Ctrl+" below has the separator with no key behind it and gives no value.
        QTest::newRow("plus as the key")
            << u"Ctrl++"_s << std::optional(Accelerator{true, false, false, u"+"_s});
        QTest::newRow("non-Latin key")
            << u"Shift+Ф"_s << std::optional(Accelerator{false, false, true, u"Ф"_s});
        QTest::newRow("empty") << QString() << std::optional<Accelerator>();
        QTest::newRow("modifier alone") << u"Ctrl"_s << std::optional<Accelerator>();
        // Modifiers have a fixed order; another order is refused, not sorted.
        QTest::newRow("out of order") << u"Shift+Ctrl+S"_s << std::optional<Accelerator>();
        QTest::newRow("two keys") << u"Ctrl+A+B"_s << std::optional<Accelerator>();
        QTest::newRow("trailing plus") << u"Ctrl+"_s << std::optional<Accelerator>();
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Accelerator>, parsed);
        QCOMPARE(parseAccelerator(text), parsed);
    }

    void functionKeys()
    {
        QCOMPARE(functionKeyNumber(u"F1"), 1);
        QCOMPARE(functionKeyNumber(u"F24"), 24);
        // 0 means "not a function key": numbers outside 1 to 24, a leading zero, missing or wrong
        // digits, no F.
        for (const QStringView other : {u"F0", u"F25", u"F08", u"F", u"Fx", u"8"})
            QCOMPARE(functionKeyNumber(other), 0);
    }

    // The offscreen platform has no X11 display: every registration fails, nothing is
    // registered and nothing fires.
    void commandsWithoutADisplay()
    {
        CommandBridge bridge;
        store::EventBus bus;
        addHotkeyCommands(bridge, std::make_shared<GlobalHotkeys>(), bus);
        const auto call = [&bridge](const char* name, const char* accelerator) {
            return QCoro::waitFor(
                bridge.invoke(QString::fromLatin1(name), Json{{"accelerator", accelerator}}));
        };
        const CommandResult registered = call("register_hotkey", "Ctrl+Alt+Shift+F8");
        QVERIFY(!registered);
        QCOMPARE(registered.error(), u"global hotkeys need an X11 display"_s);
        // The error names the text, not the display, so parsing is checked before X11.
        QCOMPARE(call("register_hotkey", "Shift+Ctrl+S").error(), u"Shift+Ctrl+S is not a key combination"_s);
        // Comparing the dumped JSON tells a real false from null or 0.
        QCOMPARE(call("is_hotkey_registered", "Ctrl+Alt+Shift+F8").value().dump(), "false");
        QCOMPARE(
            call("unregister_hotkey", "Ctrl+Alt+Shift+F8").error(), u"Ctrl+Alt+Shift+F8 is not registered"_s);
        // A missing accelerator has to come back as an error result.
        QVERIFY(!QCoro::waitFor(bridge.invoke(u"register_hotkey"_s, Json::object())));
    }
};

QTEST_MAIN(TestHotkeys)
#include "tst_hotkeys.moc"
