/*
 * Tests the main window's parts from the inside out: navigation state, dot strength, icon
 * colouring and fonts as plain objects, then the shared QML controls, then the whole page.
 * MainPage loads the real index page on a store of its own and never shows the window, a state
 * that the animation test depends on. The page becomes ready some time after loading, so tests
 * first poll for the "content-libraries" item or for the error text. The last test changes a
 * setting behind the page's back and announces it on the bus.
 */
#include "main/shell/dotpattern.h"
#include "main/shell/navigation.h"
#include "shared/appfontlist.h"
#include "shared/appfonts.h"
#include "shared/fonts.h"
#include "shared/iconprovider.h"
#include "storetesting.h"

#include <QAccessible>
#include <QFile>
#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be imported by name, or the linker may drop them and the QML import
// statements then fail at run time.
Q_IMPORT_QML_PLUGIN(Mirvo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_SharedPlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_StorePlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_LearningPlugin)

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::ui;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

namespace {

// Searches the QObject tree by objectName at any depth and also finds hidden items, so a null
// result means the item was not created. A null root gives null, which lets callers poll before
// the page exists.
QQuickItem* findByName(QQuickItem* root, const QString& name)
{
    return root ? root->findChild<QQuickItem*>(name) : nullptr;
}

// Whether an item with this accessible text is on the page and visible.
bool showsText(QQuickItem* item, const QString& text)
{
    // A hidden item ends the search for its whole subtree.
    if (!item || !item->isVisible())
        return false;
    // The match is exact and reads the "text" property. An item without one yields an empty
    // string, so do not search for an empty text.
    if (item->property("text").toString() == text)
        return true;
    // Follows the visual children, which can differ from the QObject children that findByName
    // walks.
    const QList<QQuickItem*> children = item->childItems();
    return std::ranges::any_of(children, [&text](QQuickItem* child) { return showsText(child, text); });
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

    // The main page in a window of its own, on the store in `folder`.
    struct MainPage
    {
        explicit MainPage(const QString& folder, bool seeded = true)
            : store(folder, store::PageContext::OpenMode::Initialise, nullptr, seeded)
        {
            engine.addImportPath(u"qrc:/"_s);
            engine.addImageProvider(u"icon"_s, new IconProvider);
            // release() gives up the fixture's ownership of the page, so store.page is null from
            // here on.
            store.page.release()->attachTo(engine);
            view = std::make_unique<QQuickView>(&engine, nullptr);
            // The root item takes the view's size, so the page is laid out at 900 by 650.
            view->setResizeMode(QQuickView::SizeRootObjectToView);
            view->resize(900, 650);
            // There is no show() after this: the page loads and runs while its window stays
            // hidden.
            view->setSource(QUrl(u"qrc:/Mirvo/Ui/IndexPage.qml"_s));
        }
        QQuickItem* root() const { return view->rootObject(); }

        // The view is destroyed first, then the engine, then the store that the page works on.
        StoreFixture store;
        QQmlEngine engine;
        std::unique_ptr<QQuickView> view;
    };

private slots:
    void navigation()
    {
        Navigation nav;
        QCOMPARE(nav.view(), u"libraries"_s);
        nav.openLibrary(3);
        QCOMPARE(nav.view(), u"library-detail"_s);
        nav.selectTab(u"practice"_s);
        QCOMPARE(nav.view(), u"practice"_s);
        // An unknown tab name is ignored and the current tab stays.
        nav.selectTab(u"no-such-tab"_s);
        QCOMPARE(nav.tab(), u"practice"_s);
        nav.selectTab(u"libraries"_s); // the detail view survives the tab switch
        QCOMPARE(nav.view(), u"library-detail"_s);
        QCOMPARE(nav.selectedLibrary(), 3);
        nav.openCreate();
        QCOMPARE(nav.view(), u"library-create"_s);
        // Library 9 replaces the 3 that was selected before the create view opened.
        nav.finishCreate(9); // the new library's detail view opens
        QCOMPARE(nav.view(), u"library-detail"_s);
        QCOMPARE(nav.selectedLibrary(), 9);
        QVERIFY(!nav.creating());
        nav.back();
        QCOMPARE(nav.view(), u"libraries"_s);
    }

    void dotsFadeTowardTheMiddle()
    {
        // The arguments are x, y, width and height. At the left edge, 600 down of 1000, a dot has
        // full strength; at x = 960, the full width, it has none.
        const double edge = dotStrength(0, 0.6 * 1000, 960, 1000);
        const double middle = dotStrength(480, 100, 960, 1000);
        const double inner = dotStrength(960, 0, 960, 1000);
        QCOMPARE(edge, 1.0);
        QVERIFY(middle < 0.5 && middle > 0.1);
        // QCOMPARE on doubles uses a relative tolerance, which is no tolerance at all against 0.0,
        // so the strength must be exactly zero and not merely tiny.
        QCOMPARE(inner, 0.0);
    }

    void iconsAreRecoloured()
    {
        const QByteArray svg = IconProvider::styledSvg(u"target"_s, QColor(u"#8B949E"_s), 2.5);
        // The colour was passed as "#8B949E" and is expected in lower case, the form in which
        // QColor writes names.
        QVERIFY(svg.contains("stroke=\"#8b949e\""));
        QVERIFY(svg.contains("stroke-width=\"2.5\""));
        QVERIFY(!svg.contains("currentColor"));
        // A name that points outside the icons gives empty data instead of a file's content.
        QVERIFY(IconProvider::styledSvg(u"../secret"_s, Qt::white, 2).isEmpty());

        IconProvider provider;
        QSize size;
        // The colour is written as %23ff0000 because a bare # would begin the fragment of an image
        // URL.
        const QImage image
            = provider.requestImage(u"book-open?color=%23ff0000&stroke=2"_s, &size, QSize(48, 48));
        QCOMPARE(size, QSize(48, 48));
        bool red = false;
        // Looks for one fully opaque pixel with full red and no green, since antialiased edges are
        // partly transparent. Both loops stop at the first hit.
        for (int y = 0; y < image.height() && !red; ++y)
            for (int x = 0; x < image.width() && !red; ++x)
                red = image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).red() == 255
                    && image.pixelColor(x, y).green() == 0;
        QVERIFY(red);
    }

    void interfaceFontFollowsKnownValuesOnly()
    {
        AppFontList fonts;
        QCOMPARE(fonts.current(), u"Nunito"_s);
        fonts.follow(u"Source Sans 3"_s);
        QCOMPARE(fonts.current(), u"Source Sans 3"_s);
        // A value that is not in the list leaves the last known font in place rather than going
        // back to Nunito.
        fonts.follow(u"Comic Sans"_s);
        QCOMPARE(fonts.current(), u"Source Sans 3"_s);
        // Adding or removing an interface font means changing this count.
        QCOMPARE(fonts.entries().size(), 7);
    }

    void embeddedFacesLoadFamilyByFamily()
    {
        for (const AppFont& font : APP_FONTS) {
            // The family entry may name several families; the first one is what has to load, and
            // it must come back under exactly that name.
            const QString family = firstFamily(font.family);
            QCOMPARE(loadFontFamily(family), QStringList{family});
        }
        QCOMPARE(loadFontFamily(u"Nunito"_s), QStringList{u"Nunito"_s}); // once only
        QVERIFY(QFontDatabase::styles(u"Nunito"_s).size() >= 5); // 400, 500, 600, 700, 800
        QVERIFY(loadFontFamily(u"Comic Sans"_s).isEmpty());
    }

    // The shared controls speak their visible text and press like a click.
    void sharedControls()
    {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&engine);
        // The URL is a base for relative lookups and a name in error messages; the source is the
        // text given here.
        component.setData(R"(
import QtQuick
import Mirvo.Shared
Rectangle {
    width: 360; height: 200; color: Theme.bgCard
    property int presses: 0
    Column {
        anchors.centerIn: parent; spacing: 16; width: 300
        AppButton { objectName: "button"; text: "Save"; onClicked: presses++ }
        AppTextField { objectName: "field"; width: parent.width; placeholderText: "English word" }
        AppSlider { objectName: "slider"; width: parent.width; from: 5; to: 300; value: 60 }
    }
})",
            QUrl(u"qrc:/tst_shell/Controls.qml"_s));
        // create() returns null when the text does not compile, and errorString() then says why.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* button = root->findChild<QQuickItem*>(u"button"_s);
        QVERIFY(button);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), u"Save"_s);
        QVERIFY(accessible->actionInterface());
        // The press goes through the accessibility action, so no window or mouse event is needed
        // for onClicked to run.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(root->property("presses").toInt(), 1);
        auto* field = root->findChild<QQuickItem*>(u"field"_s);
        // The field has no text of its own, so its placeholder serves as the accessible name.
        QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), u"English word"_s);

        // A picture to look at, when asked for: MIRVO_SHOTS=<folder>.
        if (const QString shots = qEnvironmentVariable("MIRVO_SHOTS"); !shots.isEmpty()) {
            QQuickWindow window;
            window.resize(360, 200);
            // This sets the visual parent only; root still owns the item, and the window is
            // destroyed before it.
            qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
            field->forceActiveFocus();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::qWait(300);
            // Saving does not create folders, so the one named in MIRVO_SHOTS must exist.
            QVERIFY(window.grabWindow().save(shots + u"/shared-controls.png"_s));
        }
    }

    void gateShowsTheErrorInPlace()
    {
        QTemporaryDir dir;
        QFile junk(dir.filePath(u"mirvo.db"_s));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'j' cannot begin with the SQLite header, which leads to code 26, "file is
        // not a database".
        junk.write(QByteArray(4096, 'j'));
        junk.close();
        MainPage page(dir.path(), false);
        QVERIFY2(page.root(), qPrintable(page.view->errors().value(0).toString()));
        QTRY_VERIFY(showsText(page.root(),
            u"Database error: file is not a database (code 26): "_s + junk.fileName()
                + u" is not a database file"_s));
        // The content must not exist at all, not just be hidden behind the error.
        QVERIFY(!findByName(page.root(), u"content-libraries"_s));
    }

    // The window is hidden, as it is in the tray: nothing animates, so nothing wakes the app.
    void hiddenPageRunsNoAnimation()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.view->errors().value(0).toString()));
        // Waits for the content first; otherwise the search below could pass simply because no
        // animations had been created yet.
        QTRY_VERIFY(findByName(page.root(), u"content-libraries"_s));
        QStringList running;
        for (QObject* object : page.root()->findChildren<QObject*>()) {
            // The animation base class is private to Qt Quick, so it is matched by name instead of
            // by a cast.
            if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool())
                running.append(QString::fromLatin1(object->metaObject()->className()) + u" under "_s
                    + QString::fromLatin1(object->parent()->metaObject()->className()));
        }
        QVERIFY2(running.isEmpty(), qPrintable(running.join(u", "_s)));
    }

    void readyShellFollowsTheSettings()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.view->errors().value(0).toString()));
        QTRY_VERIFY(findByName(page.root(), u"content-libraries"_s));
        QVERIFY(showsText(page.root(), u"Libraries"_s));
        QVERIFY(showsText(page.root(), u"My Progress"_s));

        // Fetches the engine's own singleton, the same object that the QML uses, and not a fresh
        // list.
        auto* fonts
            = page.engine.singletonInstance<AppFontList*>(qmlTypeId("Mirvo.Shared", 1, 0, "AppFonts"));
        QVERIFY(fonts);
        // SQL sent straight to the database announces nothing, so the change has to be published
        // by hand on the next line.
        wait(page.store.db.execute(u"UPDATE settings SET value = 'Raleway' WHERE key = 'app_font'"_s));
        page.store.bus->publish(
            u"settings-changed"_s, {{u"key"_s, u"app_font"_s}, {u"value"_s, u"Raleway"_s}});
        QTRY_COMPARE(fonts->current(), u"Raleway"_s);
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
