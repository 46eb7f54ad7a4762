#include "screentesting.h"

#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::testing;

class TestLibraryScreens : public QObject
{
    Q_OBJECT

    // Two custom libraries: "Kitchen" (7) with three words, one learned, and "Empty" (8).
    struct MainPage : MainWindowPage
    {
        explicit MainPage(const QString& folder)
            : MainWindowPage(folder, u"libraries-"_s, [](store::DatabaseBridge& db) {
                wait(db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (7, 'Kitchen', 1),"
                                " (8, 'Empty <b>', 1)"_s));
                wait(db.execute(u"INSERT INTO words (library_id, word_en, word_ru, transcription) VALUES"
                                " (7, 'knife', 'нож', '/naɪf/'), (7, 'spoon', 'ложка', NULL),"
                                " (7, 'cup', 'чашка', '/kʌp/')"_s));
                wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions)"
                                " SELECT id, 'ru', 3 FROM words WHERE word_en = 'knife'"_s));
                wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions)"
                                " SELECT id, 'ru', 1 FROM words WHERE word_en = 'cup'"_s));
            })
        { }
    };

private slots:
    void listActivatesAndDeletes()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QTRY_VERIFY(shows(page.root(), u"Word Libraries"_s));
        QTRY_VERIFY(shows(page.root(), u"1 / 3"_s)); // Kitchen's counts arrived
        QVERIFY(shows(page.root(), u"33%"_s));
        QVERIFY(shows(page.root(), u"#1"_s));
        QVERIFY(shows(page.root(), u"#2"_s));
        QVERIFY(shows(page.root(), u"Custom library · 3 words"_s));
        page.shoot(u"list"_s);

        QVERIFY(press(page.root(), u"Kitchen"_s)); // activation
        QTRY_COMPARE(page.store.count(u"SELECT value FROM settings WHERE key = 'active_library_id'"_s), 7);
        QTRY_VERIFY(accessible(page.root(), QAccessible::Indicator, u"Active"_s));

        // The trash can of the second custom card asks first; "Cancel" keeps it.
        QList<QQuickItem*> trash;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
                face && face->role() == QAccessible::Button && face->text(QAccessible::Name) == u"Delete")
                trash.append(item);
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(page.root());
        QCOMPARE(trash.size(), 2);
        QAccessible::queryAccessibleInterface(trash.last())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(shows(page.overlay(),
            u"Are you sure you want to delete Empty <b>? All words and progress will be permanently removed."_s));
        page.shoot(u"delete-dialog"_s);
        QCOMPARE(page.store.count(u"SELECT value FROM settings WHERE key = 'active_library_id'"_s), 7);
        QVERIFY(press(page.overlay(), u"Cancel"_s));
        QTRY_VERIFY(!shows(page.overlay(), u"Delete Library"_s));
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM libraries WHERE id = 8"_s), 1);

        QAccessible::queryAccessibleInterface(trash.last())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(shows(page.overlay(), u"Delete Library"_s));
        QVERIFY(press(page.overlay(), u"Delete"_s));

        QTRY_COMPARE(page.store.count(u"SELECT COUNT(*) FROM libraries WHERE id = 8"_s), 0);
        QTRY_VERIFY(!shows(page.root(), u"#2"_s));
    }

    void detailTableAndReset()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QTRY_VERIFY(shows(page.root(), u"1 / 3"_s));
        QList<QQuickItem*> views;
        QVERIFY(pressSoon(page.root(), u"View"_s)); // the first card: a built-in library
        QTRY_VERIFY(
            shows(page.root(), u"Back to Libraries"_s) || shows(page.root(), u"500 words · 0 learned"_s));
        QTRY_VERIFY(shows(page.root(), u"500 words · 0 learned"_s));
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"ADD WORD"_s)); // built-in
        page.shoot(u"detail-builtin"_s);
        QVERIFY(press(page.root(), u"Back to Libraries"_s));
        QTRY_VERIFY(shows(page.root(), u"Word Libraries"_s));

        // Kitchen's table: statuses, a missing transcription, and the reset dialog.
        QTRY_VERIFY(shows(page.root(), u"1 / 3"_s));
        QList<QQuickItem*> viewButtons;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
                face && face->role() == QAccessible::Button && face->text(QAccessible::Name) == u"View")
                viewButtons.append(item);
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(page.root());
        QCOMPARE(viewButtons.size(), 8);
        QAccessible::queryAccessibleInterface(viewButtons.at(6))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(shows(page.root(), u"3 words · 1 learned"_s));
        QTRY_VERIFY(shows(page.root(), u"In Progress"_s)); // rows follow the summary
        QVERIFY(shows(page.root(), u"—"_s));
        QVERIFY(accessible(page.root(), QAccessible::Button, u"ADD WORD"_s));
        page.shoot(u"detail-custom"_s);
        QVERIFY(press(page.root(), u"RESET PROGRESS"_s));
        QTRY_VERIFY(shows(page.overlay(),
            u"This will reset all learning progress for Kitchen. All words will return to \"New\" status."
            " This action cannot be undone."_s));
        page.shoot(u"reset-dialog"_s);
        QVERIFY(press(page.overlay(), u"Reset"_s));
        QTRY_VERIFY(shows(page.root(), u"3 words · 0 learned"_s));
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM progress p JOIN words w ON w.id = p.word_id"
                                  " WHERE w.library_id = 7"_s),
            0);
    }

    void createFlowNamesTheLibrary()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Create Library"_s));
        QTRY_VERIFY(shows(page.root(), u"Create Custom Library"_s));
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"Create"_s)->isEnabled()); // blank name
        page.shoot(u"create-name"_s);
        auto* field = accessible(page.root(), QAccessible::EditableText, u"e.g., Travel, Business, IT..."_s);
        QVERIFY(field);
        field->setProperty("text", u"  Travel  "_s);
        QVERIFY(press(page.root(), u"Create"_s));
        QTRY_VERIFY(shows(page.root(), u"Add words to your library"_s));
        QVERIFY(shows(page.root(), u"Travel"_s));
        QCOMPARE(
            page.store.count(u"SELECT COUNT(*) FROM libraries WHERE name = 'Travel' AND is_custom = 1"_s), 1);
        // No account and no key: typing asks for a key; a translation typed by hand still adds.
        auto* english = accessible(page.root(), QAccessible::EditableText, u"Type a word..."_s);
        QVERIFY(english);
        english->forceActiveFocus();
        typeText(page.view.get(), u"ticket"_s);
        QTRY_VERIFY(shows(page.root(), u"Set OpenRouter API key in Settings"_s));
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"Add"_s)->isEnabled());
        auto* translation = accessible(page.root(), QAccessible::EditableText, u"Auto-translated"_s);
        translation->forceActiveFocus();
        typeText(page.view.get(), u"билет"_s);
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Add"_s)->isEnabled());
        page.shoot(u"create-words"_s);
        QTest::keyClick(page.view.get(), Qt::Key_Return); // Enter adds
        QVERIFY(pressSoon(page.root(), u"Done (1 words added)"_s));
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM words w JOIN libraries l ON l.id = w.library_id"
                                  " WHERE l.name = 'Travel' AND w.word_en = 'ticket' AND w.word_ru = 'билет'"
                                  " AND w.transcription IS NULL"_s),
            1);
        QTRY_VERIFY(shows(page.root(), u"1 words · 0 learned"_s)); // the new library's detail view
        page.shoot(u"detail-new"_s);
    }
};

QTEST_MAIN(TestLibraryScreens)
#include "tst_libraryscreens.moc"
