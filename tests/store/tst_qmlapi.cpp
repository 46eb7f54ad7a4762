/*
 * Runs a small QML page against a real store and checks, from C++, that one call per action is
 * enough for a screen. Calls go in through invokeMethod(), results come back asynchronously into
 * properties of the page, and the tests poll those properties before looking at the database
 * itself. The page object reaches the store through the PageContext attached to its engine, so the
 * context has to be attached before the component is created. The other two tests cover how that
 * context is found, and what happens where there is none.
 */
#include "store/pagecontext.h"
#include "storetesting.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are static plugins here, so they have to be imported by name for the imports
// inside the page text to resolve.
Q_IMPORT_QML_PLUGIN(Mirvo_StorePlugin)
Q_IMPORT_QML_PLUGIN(Mirvo_LearningPlugin)

using namespace Qt::StringLiterals;
using namespace mirvo::store;
using mirvo::testing::StoreFixture;
using mirvo::testing::wait;

namespace {

// What a screen does: one call per action, answers through then() or failed().
const QByteArray page = R"(
import QtQml
import Mirvo.Store
import Mirvo.Learning

QtObject {
    property string label: PageContext.label
    property string spanishI: PageContext.displayTranslation("I", "я", "es")
    property var answer: "none"
    property string failure: ""
    property int total: -1
    property string rated: ""
    property var active: settings.activeLibraryId

    property SettingsStore settings: SettingsStore { onFailed: message => failure = message }
    property LibraryStore libraries: LibraryStore { onFailed: message => failure = message }
    property PracticeStore practice: PracticeStore { libraryId: 1; language: "de" }

    function save(value) { settings.setSetting("overlay_theme", value).then(result => answer = result) }
    function create(name) { libraries.createLibrary(name).then(result => answer = result) }
    function activate(id) { settings.activateLibrary(id) }
    function count() { practice.getStats().then(stats => total = stats.total) }
    function rateOne() {
        practice.fetchNewCards(1).then(cards => practice.rateCard(cards[0], PracticeSession.Know)
                                                        .then(() => rated = cards[0].english))
    }
}
)";

} // namespace

class TestQmlApi : public QObject
{
    Q_OBJECT

private slots:
    // The steps share one root object and one database, so their order matters: each one starts
    // from the property values the step before it left.
    void screensReachTheStoreInOneCall()
    {
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        // store.page is empty after release(), so the rest of the test goes through store.db and
        // store.count(). The engine is declared after the store and is therefore destroyed first,
        // taking the page away while the database still exists.
        store.page.release()->attachTo(engine); // the engine owns its page from here on
        QQmlComponent component(&engine);
        component.setData(page, QUrl(u"qrc:/tst_qmlapi/Page.qml"_s));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));

        QCOMPARE(root->property("label").toString(), u"main"_s);
        QCOMPARE(root->property("spanishI").toString(), u"yo"_s);

        // Untyped parameters of a QML function are QVariants to the meta-object system, so the
        // argument must be passed as one for the call to match.
        QMetaObject::invokeMethod(root.get(), "save", Q_ARG(QVariant, u"glass"_s));
        QTRY_VERIFY(!root->property("answer").isValid()); // then() ran with undefined
        // The query selects the comparison itself, which SQLite gives as 1 when the text matches
        // and 0 when it does not.
        QCOMPARE(store.count(u"SELECT value = 'glass' FROM settings WHERE key = 'overlay_theme'"_s), 1);

        // The store loads its settings asynchronously. Waiting for the initial 1 makes the later 3
        // a change that activate() caused.
        QTRY_COMPARE(root->property("active").toLongLong(), 1);
        QMetaObject::invokeMethod(root.get(), "activate", Q_ARG(QVariant, 3));
        QTRY_COMPARE(root->property("active").toLongLong(), 3);
        QCOMPARE(store.count(u"SELECT value = '3' FROM settings WHERE key = 'active_library_id'"_s), 1);

        QMetaObject::invokeMethod(root.get(), "count");
        // total starts at -1, so 500, the number of words in library 1, can only have come from
        // the answer.
        QTRY_COMPARE(root->property("total").toInt(), 500);

        // A card goes to the screen and comes back typed: the rating lands on its word.
        QMetaObject::invokeMethod(root.get(), "rateOne");
        // The page sets rated in the inner then(), after rateCard() has settled, so the query
        // below does not race the write.
        QTRY_VERIFY(!root->property("rated").toString().isEmpty());
        const Rows rows = wait(store.db.select(u"SELECT p.repetitions FROM progress p JOIN words w"
                                               " ON w.id = p.word_id WHERE w.library_id = 1"
                                               " AND w.word_en = $1 AND p.language = 'de'"_s,
            root->property("rated").toString()));
        QCOMPARE(rows.size(), 1);
        // One Know on a new card stores three repetitions at once, not one.
        QCOMPARE(rows.first()[u"repetitions"].toInt(), 3);

        // A failure reaches the screen as failed(), and then() still runs.
        wait(store.db.execute(u"CREATE TRIGGER no_more BEFORE INSERT ON libraries"
                              " BEGIN SELECT RAISE(ABORT, 'no more libraries'); END"_s));
        // save() already left answer undefined. Without this reset the last check would pass
        // before createLibrary() had answered.
        root->setProperty("answer", u"none"_s);
        QMetaObject::invokeMethod(root.get(), "create", Q_ARG(QVariant, u"Mine"_s));
        QTRY_COMPARE(root->property("failure").toString(), u"no more libraries (code 19)"_s);
        QTRY_VERIFY(!root->property("answer").isValid());
    }

    void engineWithoutAPage()
    {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        QCOMPARE(PageContext::of(&engine), nullptr);
    }

    // An object finds its engine's page once and keeps it; one outside any page finds none,
    // and asking for its page throws.
    void findingThePage()
    {
        QTemporaryDir dir;
        StoreFixture store(dir.path());
        // The pointer is taken before release() empties store.page, to compare the lookups with
        // later.
        PageContext* const attached = store.page.get();
        QQmlEngine engine;
        store.page.release()->attachTo(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQml\nQtObject {}\n", QUrl());
        std::unique_ptr<QObject> inPage(component.create());
        QVERIFY2(inPage, qPrintable(component.errorString()));

        // The second argument is the caller's cache: findPage() fills it when it finds a page, and
        // pageOf() then gives the same page back.
        PageContext* known = nullptr;
        QCOMPARE(PageContext::findPage(inPage.get(), known), attached);
        QCOMPARE(known, attached);
        QCOMPARE(&PageContext::pageOf(inPage.get(), known), attached);

        // A plain QObject that no QML engine created has no engine to ask for a page.
        const QObject outside;
        PageContext* none = nullptr;
        QCOMPARE(PageContext::findPage(&outside, none), nullptr);
        try {
            (void)PageContext::pageOf(&outside, none);
            QFAIL("no page, yet no error");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.message(), u"not part of a page"_s);
        }
        // A filled cache wins over the lookup: the object has no engine, yet the page passed in is
        // returned.
        PageContext* passedIn = attached;
        QCOMPARE(&PageContext::pageOf(&outside, passedIn), attached);
    }
};

QTEST_GUILESS_MAIN(TestQmlApi)
#include "tst_qmlapi.moc"
