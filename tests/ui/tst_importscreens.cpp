/*
 * Takes the main window's pages through a word list import the way a user does, and reads the
 * result back from the screen and from the database. The tests find their targets through the
 * accessibility tree or by object name, so a control that loses its accessible name fails here.
 * Loading and storing run asynchronously: a test waits for the text that ends one step before it
 * starts the next. The tests share no state, since each builds a page over its own temporary
 * folder.
 */
#include "main/libraries/wordlistimport.h"
#include "screentesting.h"

#include <functional>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::testing;

namespace {

// Depth first, parent before children. A hidden item ends the walk for its whole subtree, so
// whatever is built on this sees what is on screen and not what is merely loaded. The visiting
// order also gives openLibrary() the meaning of its index.
void eachVisibleItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit)
{
    if (!item || !item->isVisible())
        return;
    visit(item);
    for (QQuickItem* child : item->childItems())
        eachVisibleItem(child, visit);
}

// Texts and buttons a screen reader names other than by what they show, and visible texts
// that would render markup.
QStringList misnamed(QQuickItem* root)
{
    // One entry is kept for each fault, so a failing check prints the whole list at once. A button
    // showing "Import" but named "OK" adds: named 'OK' for 'Import'.
    QStringList wrong;
    eachVisibleItem(root, [&](QQuickItem* item) {
        // Matching by class name at run time avoids the private Qt Quick headers these classes
        // live in.
        const bool text = item->inherits("QQuickText");
        const bool button = item->inherits("QQuickAbstractButton");
        if (!text && !button)
            return;
        const QString shown = item->property("text").toString();
        // Any format but plain text may interpret tags, so a "<" in such an item is reported even
        // if it happens to render as typed.
        if (text && item->property("textFormat").toInt() != Qt::PlainText && shown.contains(u'<'))
            wrong.append(u"markup: "_s + shown);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        if (!face || shown.trimmed().isEmpty() || item->property("Accessible.ignored").toBool())
            return;
        if (face->role() == QAccessible::NoRole)
            wrong.append(u"no role: "_s + shown);
        else if (face->text(QAccessible::Name) != shown.trimmed() && face->role() != QAccessible::NoRole
            && (button || face->role() == QAccessible::StaticText))
            wrong.append(u"named '"_s + face->text(QAccessible::Name) + u"' for '"_s + shown + u'\'');
    });
    return wrong;
}

QQuickItem* named(QQuickItem* root, const QString& objectName)
{
    QQuickItem* found = nullptr;
    // The walk cannot be stopped early, so the test on `found` keeps the first match and ignores
    // later ones. The result is null when no visible item has the name.
    eachVisibleItem(root, [&](QQuickItem* item) {
        if (!found && item->objectName() == objectName)
            found = item;
    });
    return found;
}

// The words of a semicolon list with markup in it, as a user pastes it.
const QString pasted = u"English;Translation\nfork;вилка\n<b>plate</b>;тарелка\nknife;нож\n;пусто\n"_s;

} // namespace

class TestImportScreens : public QObject
{
    Q_OBJECT

    // A custom library "Kitchen" (7) holding "knife".
    struct MainPage : MainWindowPage
    {
        // The id is fixed at 7 because the tests count rows by library_id = 7 and pick the
        // importer by the same id. The seeded "knife" is what makes the pasted "knife" a
        // duplicate.
        explicit MainPage(const QString& folder)
            : MainWindowPage(folder, u"import-"_s, [](store::DatabaseBridge& db) {
                wait(db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (7, 'Kitchen', 1)"_s));
                wait(db.execute(
                    u"INSERT INTO words (library_id, word_en, word_ru) VALUES (7, 'knife', 'нож')"_s));
            })
        { }
    };

    // Opens the detail view of the library whose "View" button comes `index`-th.
    static bool openLibrary(QQuickItem* root, int index)
    {
        QList<QQuickItem*> views;
        // The list is rebuilt on each attempt: the page may still be creating and destroying
        // items, and pointers kept from an earlier attempt could dangle. Index 6 needs seven
        // buttons; if they do not appear before the timeout, the answer is false.
        if (!QTest::qWaitFor([&] {
                views.clear();
                eachVisibleItem(root, [&](QQuickItem* item) {
                    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item); face
                        && face->role() == QAccessible::Button && face->text(QAccessible::Name) == u"View")
                        views.append(item);
                });
                return views.size() > index;
            }))
            return false;
        // Pressing through the accessibility action needs no mouse position, so the card may lie
        // outside the visible part of the list. The interface exists, as items without one were
        // not collected.
        QAccessible::queryAccessibleInterface(views.at(index))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

    // A dialog (the file chooser) shows above the page.
    static bool dialogShown(const MainPage& page)
    {
        const QList<QQuickItem*> layer = page.overlay()->childItems();
        return std::ranges::any_of(layer, [](QQuickItem* item) { return item->isVisible(); });
    }

private slots:
    // "IMPORT" opens the file chooser and the panel; a pasted list shows its preview, and
    // "Import" stores it and fills the table.
    void pastedListIntoALibrary()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QTRY_VERIFY(shows(page.root(), u"Word Libraries"_s));
        // Index 6 is the seventh "View" button, the one of Kitchen. The text "1 words" on the next
        // line confirms that the right library opened.
        QVERIFY(openLibrary(page.root(), 6));
        QTRY_VERIFY(shows(page.root(), u"1 words · 0 learned"_s));
        QVERIFY(accessible(page.root(), QAccessible::Button, u"EXPORT"_s));

        QVERIFY(press(page.root(), u"IMPORT"_s));
        QTRY_VERIFY(shows(page.root(), u"Import a word list"_s));
        // The chooser shows above the page; Escape leaves it for the pasted list.
        QTRY_VERIFY(dialogShown(page));
        QTest::keyClick(page.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!dialogShown(page));
        QVERIFY2(misnamed(page.root()).isEmpty(), qPrintable(misnamed(page.root()).join(u", "_s)));

        QQuickItem* paste = named(page.root(), u"paste-list"_s);
        QVERIFY(paste);
        // An empty paste box leaves nothing to preview. Checking the disabled state first gives
        // meaning to the check after the text is set.
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"Preview"_s)->isEnabled());
        paste->setProperty("text", pasted);
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Preview"_s)->isEnabled());
        QVERIFY(press(page.root(), u"Preview"_s));

        QTRY_VERIFY(shows(page.root(), u"Encoding: UTF-8 · Separator: semicolon"_s));
        QVERIFY(shows(page.root(), u"Preview of Pasted list"_s));
        QVERIFY(shows(page.root(), u"<b>plate</b>"_s)); // as typed, never as markup
        QVERIFY(shows(page.root(), u"тарелка"_s));
        QVERIFY(shows(page.root(), u"2 new words · 1 duplicate skipped · 1 line refused"_s));
        QVERIFY(shows(page.root(), u"Line 5: empty English word"_s));
        QVERIFY2(misnamed(page.root()).isEmpty(), qPrintable(misnamed(page.root()).join(u", "_s)));
        page.shoot(u"preview"_s);

        QVERIFY(press(page.root(), u"Import"_s));
        // One seeded word and two imported ones make 3. The query below checks the same number in
        // the database, not just in the text on screen.
        QTRY_VERIFY(shows(page.root(), u"3 words · 0 learned"_s));
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM words WHERE library_id = 7"_s), 3);
        QVERIFY(accessible(page.root(), QAccessible::Button, u"Import another list"_s));
        QVERIFY(
            shows(page.root(), u"Imported 2 words into Kitchen (1 duplicates skipped, 1 lines refused)"_s));
        QVERIFY(shows(page.root(), u"Line 5: empty English word"_s));
        QVERIFY2(misnamed(page.root()).isEmpty(), qPrintable(misnamed(page.root()).join(u", "_s)));
        page.shoot(u"done"_s);

        QVERIFY(press(page.root(), u"Close"_s));
        QTRY_VERIFY(!shows(page.root(), u"Import a word list"_s));
    }

    // A file that is not a list shows why, and "Back" leads away from it.
    void refusedFileLeadsBack()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QTRY_VERIFY(shows(page.root(), u"Word Libraries"_s));
        QVERIFY(openLibrary(page.root(), 6));
        QTRY_VERIFY(shows(page.root(), u"1 words · 0 learned"_s));
        QFile file(dir.filePath(u"photo.csv"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The size is given because the data holds zero bytes: without it the array would end
        // before the first one, after 8 bytes.
        file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 16));
        // Closing writes out the buffered bytes; the importer opens the file by its name and would
        // otherwise find it empty.
        file.close();
        // As the chooser or a drop hands it over.
        ui::WordListImporter* importer = nullptr;
        // The page may hold importers for other libraries, so the one for library 7 is picked by
        // id. A candidate that does not match leaves the earlier choice in place.
        for (auto* candidate : page.root()->findChildren<ui::WordListImporter*>())
            importer = candidate->libraryId() == 7 ? candidate : importer;
        QVERIFY(importer);
        importer->previewFile(QUrl::fromLocalFile(file.fileName()));
        QTRY_VERIFY(shows(page.root(), u"The list could not be imported"_s));
        QVERIFY(shows(page.root(), importer->error()));
        QVERIFY2(misnamed(page.root()).isEmpty(), qPrintable(misnamed(page.root()).join(u", "_s)));
        page.shoot(u"failed"_s);
        QVERIFY(press(page.root(), u"Back"_s)); // to where the file came from
        QTRY_VERIFY(!shows(page.root(), u"The list could not be imported"_s));
        QVERIFY(shows(page.root(), u"1 words · 0 learned"_s));
        // Still the seeded word alone: a refused file stores nothing.
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM words WHERE library_id = 7"_s), 1);
    }

    // The second step of a new library offers the same import; its words count as added.
    void createFlowImports()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QTRY_VERIFY(shows(page.root(), u"Word Libraries"_s));
        QVERIFY(pressSoon(page.root(), u"Create Library"_s));
        QTRY_VERIFY(shows(page.root(), u"Create Custom Library"_s));
        QVERIFY(!shows(page.root(), u"Import a word list"_s));
        accessible(page.root(), QAccessible::EditableText, u"e.g., Travel, Business, IT..."_s)
            ->setProperty("text", u"Trip"_s);
        QVERIFY(press(page.root(), u"Create"_s));
        QTRY_VERIFY(shows(page.root(), u"Import a word list"_s));
        // Within the creation flow the panel offers no "Close"; the step is left through the
        // "Done" button checked below.
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"Close"_s));

        // No header this time, and tabs for the separator: both lines are words, which gives the 2
        // on the "Done" button.
        named(page.root(), u"paste-list"_s)->setProperty("text", u"ticket\tбилет\ntrain\tпоезд\n"_s);
        QVERIFY(pressSoon(page.root(), u"Preview"_s));
        QTRY_VERIFY(shows(page.root(), u"Encoding: UTF-8 · Separator: tab"_s));
        QVERIFY(press(page.root(), u"Import"_s));
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Done (2 words added)"_s));
        // Joined by name because the new library's id is not known here.
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM words w JOIN libraries l ON l.id = w.library_id"
                                  " WHERE l.name = 'Trip'"_s),
            2);
    }
};

// A full GUI application is needed, since these tests show windows and send key events.
QTEST_MAIN(TestImportScreens)
#include "tst_importscreens.moc"
