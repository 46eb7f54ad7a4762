/*
 * Runs the hotkey row and the update card against a scripted host, with real key events sent to
 * their window. Building a Widgets opens a store, attaches a page to the engine and loads a small
 * QML file that it has just written. Commands from the QML reach answer(), which logs them and
 * gives a fixed reply. The tests then compare the button captions, the visible texts and that log.
 */
#include "screentesting.h"

#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::testing;

// The Hotkey row and the update card in a window, on a page whose host offers version
// 1.2.0, refuses to install it, and records every command.
class TestSettingsWidgets : public QObject
{
    Q_OBJECT

    struct Widgets
    {
        // Members are destroyed in reverse order, so view goes before engine, and both go before
        // the store and its folder. Keep this order when adding members.
        QTemporaryDir dir;
        StoreFixture store{dir.path()};
        QStringList calls;
        QQmlEngine engine;
        std::unique_ptr<QQuickView> view;

        Widgets()
        {
            engine.addImportPath(u"qrc:/"_s);
            // The engine takes ownership of the provider, so it is not deleted here.
            engine.addImageProvider(u"icon"_s, new ui::IconProvider);
            // The handler captures this, so a Widgets must stay where it was built.
            auto* page = new store::PageContext(u"main"_s, store::PageContext::OpenMode::Initialise,
                {store.db, *store.bus, [this](QString name, Json args) { return answer(name, args); },
                    dir.path()});
            // The page is attached before setSource() below, because loading the QML creates a
            // SettingsStore at once.
            page->attachTo(engine);
            QFile qml(dir.filePath(u"Widgets.qml"_s));
            if (qml.open(QIODevice::WriteOnly))
                qml.write("import QtQuick\nimport Mirvo.Store\nimport Mirvo.Ui\n"
                          "Column { width: 700; spacing: 20\n"
                          "  SettingsStore { id: store }\n"
                          "  HotkeyRow { width: 700; settings: store }\n"
                          "  UpdateCard { width: 700 }\n}\n");
            // Closing flushes the text to disk before the view reads the file.
            qml.close();
            view = std::make_unique<QQuickView>(&engine, nullptr);
            view->setSource(QUrl::fromLocalFile(qml.fileName()));
            view->resize(700, 300);
            view->show();
        }
        // The parameters are taken by value because a coroutine keeps its own copies, whereas
        // references could dangle once the caller has returned.
        QCoro::Task<CommandResult> answer(QString name, Json args)
        {
            // Logged before any reply, so refused commands appear too. A command without an
            // accelerator leaves a trailing blank, as in "restart_app ".
            calls.append(name + u' ' + QString::fromStdString(args.value("accelerator", "")));
            if (name == u"check_update")
                co_return Json{{"version", "1.2.0"}};
            if (name == u"install_update")
                co_return std::unexpected(u"the update package's signature does not match the package"_s);
            // Answering false means the host holds no combination, so the row has to register its
            // own.
            if (name == u"is_hotkey_registered")
                co_return Json(false);
            co_return CommandResult(nullptr);
        }
        [[nodiscard]] QQuickItem* root() const { return view->rootObject(); }
    };

    static bool recorder(const Widgets& widgets, const QString& text)
    {
        return accessible(widgets.root(), QAccessible::Button, text) != nullptr;
    }

private slots:
    void recordingTakesKeysFromTheWindow()
    {
        Widgets widgets;
        QVERIFY2(widgets.root(), qPrintable(widgets.view->errors().value(0).toString()));
        QTRY_VERIFY(recorder(widgets, u"Not set"_s));
        QVERIFY(shows(widgets.root(), u"Press to pronounce current overlay word"_s));
        QVERIFY(!accessible(widgets.root(), QAccessible::Button, u"×"_s)); // nothing to clear

        QVERIFY(press(widgets.root(), u"Not set"_s));
        QTRY_VERIFY(recorder(widgets, u"Press keys..."_s));
        // Shift alone must not end the recording; the next press, S with Ctrl and Shift, does.
        QTest::keyClick(widgets.view.get(), Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(recorder(widgets, u"Press keys..."_s));
        QTest::keyClick(widgets.view.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(recorder(widgets, u"Ctrl+Shift+S"_s));
        QTRY_VERIFY(widgets.calls.contains(u"register_hotkey Ctrl+Shift+S"_s));

        QVERIFY(press(widgets.root(), u"×"_s));
        QTRY_VERIFY(recorder(widgets, u"Not set"_s));
    }

    void updateCardOffersTheNewVersionAndShowsAFailure()
    {
        Widgets widgets;
        QVERIFY2(widgets.root(), qPrintable(widgets.view->errors().value(0).toString()));
        // The number comes from the reply to check_update: "1.2.0" becomes "Update 1.2.0".
        QTRY_VERIFY(shows(widgets.root(), u"Update 1.2.0"_s));
        QVERIFY(shows(widgets.root(), u"New version available"_s));
        QVERIFY(!shows(widgets.root(), u"v1.0.1"_s));
        QVERIFY(press(widgets.root(), u"Update"_s));
        QTRY_VERIFY(shows(widgets.root(), u"the update package's signature does not match the package"_s));
        QVERIFY(accessible(widgets.root(), QAccessible::Button, u"Update"_s)); // offered again
        // The trailing blank is part of the log entry; without it this check could never fail.
        QVERIFY(!widgets.calls.contains(u"restart_app "_s));
    }
};

QTEST_MAIN(TestSettingsWidgets)
#include "tst_settingswidgets.moc"
