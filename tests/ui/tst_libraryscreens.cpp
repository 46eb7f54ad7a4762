/*
 * Drives the library screens of the main window from outside, as a user would, and checks what
 * they show against what the store holds. Each test makes its own temporary directory and page,
 * with its rows inserted through the page's callback, so a change made by one test doesn't reach
 * the next. Controls are found by accessible role and name and pressed, then the test polls the
 * screen until the result appears and reads the database with SQL. Most of the order within a test
 * matters: a check without polling relies on the polled check before it having seen the page
 * settle.
 */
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
        // The statements run in dependency order, each waited for. The progress rows find their
        // word by its text, so they would insert nothing if they ran before the words exist.
        explicit MainPage(const QString& folder)
            : MainWindowPage(folder, u"libraries-"_s, [](store::DatabaseBridge& db) {
                // The markup in the second name is deliberate: the delete dialog must print it as
                // plain characters.
                wait(db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (7, 'Kitchen', 1),"
                                " (8, 'Empty <b>', 1)"_s));
                // The spoon has no transcription and gets no progress row, which covers the
                // table's placeholder dash and a word not yet started.
                wait(db.execute(u"INSERT INTO words (library_id, word_en, word_ru, transcription) VALUES"
                                " (7, 'knife', 'нож', '/naɪf/'), (7, 'spoon', 'ложка', NULL),"
                                " (7, 'cup', 'чашка', '/kʌp/')"_s));
                // Three repetitions make the knife count as learned, while the cup's single one
                // below leaves it in progress. Kitchen therefore shows "1 / 3" and 33%.
                wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions)"
                                " SELECT id, 'ru', 3 FROM words WHERE word_en = 'knife'"_s));
                wait(db.execute(u"INSERT INTO progress (word_id, language, repetitions)"
                                " SELECT id, 'ru', 1 FROM words WHERE word_en = 'cup'"_s));
            })
        { }
    };

    // The visible rows of the word table, each by where it is drawn: row n of the library
    // sits n rows below the table's header. Pairs of (row at that place, word shown).
    static QList<std::pair<int, QString>> visibleRows(QQuickItem* root)
    {
        auto* scroller = root->findChild<QQuickItem*>(u"page-scroller"_s);
        auto* table = root->findChild<QQuickItem*>(u"word-table"_s);
        // An empty result can't pass for success: the caller's inStep demands at least ten rows.
        if (!scroller || !table)
            return {};
        const qreal rowHeight = table->property("rowHeight").toReal();
        QList<std::pair<int, QString>> rows;
        // A std::function, because the lambda has to call itself. A hidden item ends the walk for
        // its whole subtree.
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            // A row is recognised by having both properties, whatever its type is called. The walk
            // doesn't go inside it.
            if (item->property("wordId").isValid() && item->property("english").isValid()) {
                // Two positions are needed: the one in the table gives the row number, the one in
                // the scroller tells whether the row is on screen.
                const QPointF inTable = item->mapToItem(table, QPointF());
                const QPointF inView = item->mapToItem(scroller, QPointF());
                // Rows cut off by the top or bottom edge are left out.
                if (inView.y() >= 0 && inView.y() + rowHeight <= scroller->height()) {
                    // 41 is the offset of row 0 from the table's top. With a row height of 50, a
                    // row drawn at y 541 is (541 - 41) / 50 = row 10.
                    const qreal row = (inTable.y() - 41) / rowHeight; // below the header
                    // Rounding to thousandths of a row forgives floating-point noise. A row drawn
                    // between two places, say at 10.5, gives 10500 % 1000 = 500 and is recorded as
                    // -1, which inStep rejects.
                    rows.append({qRound(row * 1000) % 1000 == 0 ? qRound(row) : -1,
                        item->property("english").toString()});
                }
                return;
            }
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(table);
        // Child order need not be drawing order. Pairs compare by row number first, so after this
        // the first entry is the topmost row.
        std::ranges::sort(rows);
        return rows;
    }

private slots:
    void listActivatesAndDeletes()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QTRY_VERIFY(shows(page.root(), u"Word Libraries"_s));
        // The counts are polled for; the plain checks that follow depend on them being there.
        QTRY_VERIFY(shows(page.root(), u"1 / 3"_s)); // Kitchen's counts arrived
        QVERIFY(shows(page.root(), u"33%"_s));
        QVERIFY(shows(page.root(), u"#1"_s));
        QVERIFY(shows(page.root(), u"#2"_s));
        QVERIFY(shows(page.root(), u"Custom library · 3 words"_s));
        page.shoot(u"list"_s);

        QVERIFY(press(page.root(), u"Kitchen"_s)); // activation
        // Polled, since the press may return before the setting is written.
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
        // Built-in cards offer no "Delete", so the two found belong to Kitchen and Empty, in that
        // order.
        QCOMPARE(trash.size(), 2);
        // Both buttons have the same name, so this one is chosen by position and pressed through
        // its accessible action.
        QAccessible::queryAccessibleInterface(trash.last())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(shows(page.overlay(),
            u"Are you sure you want to delete Empty <b>? All words and progress will be permanently removed."_s));
        page.shoot(u"delete-dialog"_s);
        // Pressing the trash can must not count as pressing the card under it: Kitchen stays
        // active.
        QCOMPARE(page.store.count(u"SELECT value FROM settings WHERE key = 'active_library_id'"_s), 7);
        QVERIFY(press(page.overlay(), u"Cancel"_s));
        QTRY_VERIFY(!shows(page.overlay(), u"Delete Library"_s));
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM libraries WHERE id = 8"_s), 1);

        // The item found earlier is used again, which relies on cancelling not rebuilding the
        // cards.
        QAccessible::queryAccessibleInterface(trash.last())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(shows(page.overlay(), u"Delete Library"_s));
        // Searched for in the overlay, because the cards on the page have "Delete" buttons of
        // their own.
        QVERIFY(press(page.overlay(), u"Delete"_s));

        QTRY_COMPARE(page.store.count(u"SELECT COUNT(*) FROM libraries WHERE id = 8"_s), 0);
        // With Empty gone, one custom card is left, so the second number disappears too.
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
        // Six built-in libraries come first, then the two custom ones: index 6 is Kitchen and
        // index 7 is Empty. The items are collected once, so the wait for Kitchen's counts above
        // must come first.
        QCOMPARE(viewButtons.size(), 8);
        QAccessible::queryAccessibleInterface(viewButtons.at(6))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(shows(page.root(), u"3 words · 1 learned"_s));
        QTRY_VERIFY(shows(page.root(), u"In Progress"_s)); // rows follow the summary
        // The dash stands in for the spoon's missing transcription.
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
        // Joined through words, so progress in other libraries wouldn't disturb the count. No
        // polling is needed once the summary shows 0 learned.
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM progress p JOIN words w ON w.id = p.word_id"
                                  " WHERE w.library_id = 7"_s),
            0);

        // A word added through the form joins the table at its end, with the counts.
        QVERIFY(press(page.root(), u"ADD WORD"_s));
        QTRY_VERIFY(accessible(page.root(), QAccessible::EditableText, u"Type a word..."_s));
        // The keys are sent to the window, so the field must have the focus before anything is
        // typed.
        accessible(page.root(), QAccessible::EditableText, u"Type a word..."_s)->forceActiveFocus();
        typeText(page.view.get(), u"fork"_s);
        accessible(page.root(), QAccessible::EditableText, u"Auto-translated"_s)->forceActiveFocus();
        typeText(page.view.get(), u"вилка"_s);
        // Return is sent once the form accepts the word; sent earlier, it could be lost.
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Add"_s)->isEnabled());
        QTest::keyClick(page.view.get(), Qt::Key_Return);
        // Three words plus the new one, and none learned since the reset.
        QTRY_VERIFY(shows(page.root(), u"4 words · 0 learned"_s));
        QTRY_VERIFY(shows(page.root(), u"fork"_s));
        QVERIFY(shows(page.root(), u"knife"_s));
    }

    // A failed load shows the store's message where the list would be, with a retry.
    void libraryListShowsAFailure()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QTRY_VERIFY(shows(page.root(), u"Word Libraries"_s));
        // Leaving the page first makes the return to it load the list again, this time without its
        // table.
        QVERIFY(press(page.root(), u"Practice"_s));
        // Renaming the table makes the query fail with a real SQLite error and keeps the rows, so
        // the same data is back for the retry.
        wait(page.store.db.execute(u"ALTER TABLE libraries RENAME TO libraries_away"_s));
        QVERIFY(pressSoon(page.root(), u"Libraries"_s));
        QTRY_VERIFY(shows(page.root(), u"no such table: libraries (code 1)"_s));
        QVERIFY(shows(page.root(), u"The libraries could not be loaded"_s));
        QVERIFY(!shows(page.root(), u"Loading libraries..."_s));
        page.shoot(u"list-failed"_s);
        // The table must be back before "Retry" is pressed, or the second load fails like the
        // first.
        wait(page.store.db.execute(u"ALTER TABLE libraries_away RENAME TO libraries"_s));
        QVERIFY(press(page.root(), u"Retry"_s));
        QTRY_VERIFY(shows(page.root(), u"Word Libraries"_s));
        QVERIFY(!shows(page.root(), u"no such table: libraries (code 1)"_s));
    }

    // Deleting a word deep down a long library keeps the page where it was, and the rows
    // drawn there are the words at those places.
    void wordTableKeepsItsRowsThroughADelete()
    {
        QTemporaryDir dir;
        MainWindowPage page(dir.path(), u"libraries-"_s, [](store::DatabaseBridge& db) {
            wait(db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (7, 'Long', 1)"_s));
            // Makes word001 to word300. The texts are unique, so a word's text is enough to find
            // its row and to check its deletion.
            wait(db.execute(u"INSERT INTO words (library_id, word_en, word_ru)"
                            " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                            " SELECT 7, printf('word%03d', i), 'с' || i FROM n"_s));
        });
        QVERIFY2(page.root(), qPrintable(page.error()));
        QTRY_VERIFY(shows(page.root(), u"Word Libraries"_s));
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
        // Each poll clears the list and collects afresh; otherwise the buttons of earlier polls
        // would pile up and the size would overshoot 7, which is six built-in libraries and this
        // one.
        QTRY_VERIFY((viewButtons.clear(), collect(page.root()), viewButtons.size() == 7));
        QAccessible::queryAccessibleInterface(viewButtons.last())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(shows(page.root(), u"300 words · 0 learned"_s));

        // Ordered by id, the order the table is expected to draw, so an index in this list is a
        // row number.
        const auto words = [&page] {
            QStringList list;
            for (const store::Row& row :
                wait(page.store.db.select(u"SELECT word_en FROM words WHERE library_id = 7 ORDER BY id"_s)))
                list.append(row[u"word_en"].toString());
            return list;
        };
        // Each drawn row shows the word at its place, and the screen is full of them.
        const auto inStep = [&page](const QStringList& expected) {
            const auto rows = visibleRows(page.root());
            // Without a minimum, all_of would accept an empty screen.
            if (rows.size() < 10)
                return false;
            // The range check comes before the lookup, because a misplaced row carries -1 and at()
            // must not be given that.
            return std::ranges::all_of(rows, [&](const auto& row) {
                return row.first >= 0 && row.first < expected.size() && expected.at(row.first) == row.second;
            });
        };

        auto* scroller = page.root()->findChild<QQuickItem*>(u"page-scroller"_s);
        QVERIFY(scroller);
        scroller->setProperty("contentY", 6000);
        QStringList expected = words();
        QTRY_VERIFY(inStep(expected));
        const auto before = visibleRows(page.root());
        // Shows that the scroll took effect, so the delete below happens far from the top.
        QVERIFY(before.first().first > 100); // well down the library
        page.shoot(u"long-table"_s);

        // The trash can of a row in the middle of the screen.
        const auto [row, word] = before.at(before.size() / 2);
        QQuickItem* trash = nullptr;
        std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
            // Once the button is found, the rest of the walk returns at once.
            if (trash || !item->isVisible())
                return;
            if (item->property("english").toString() == word) {
                // Searched for inside the matching row, since other rows have a button of the same
                // name.
                trash = accessible(item, QAccessible::Button, u"Delete word"_s);
                return;
            }
            for (QQuickItem* child : item->childItems())
                find(child);
        };
        find(page.root()->findChild<QQuickItem*>(u"word-table"_s));
        QVERIFY(trash);
        QAccessible::queryAccessibleInterface(trash)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(shows(page.root(), u"299 words · 0 learned"_s));
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM words WHERE word_en = '%1'"_s.arg(word)), 0);

        QCOMPARE(scroller->property("contentY").toReal(), 6000.0); // the page stays where it was
        // Read again after the delete: the later words have each moved up one place. If row 120
        // held word121, it now holds word122.
        expected = words();
        QTRY_VERIFY(inStep(expected));
        const auto after = visibleRows(page.root());
        QCOMPARE(after.first().first, before.first().first);
        // The same index can be used in both lists because the topmost row is unchanged, as just
        // checked.
        QCOMPARE(after.at(before.size() / 2).second, expected.at(row)); // the next word moved up
        page.shoot(u"long-table-deleted"_s);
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
        // The spaces around the name must be trimmed: the query below matches 'Travel' exactly.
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
        // The English word alone isn't enough to add; the translation is still empty.
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"Add"_s)->isEnabled());
        auto* translation = accessible(page.root(), QAccessible::EditableText, u"Auto-translated"_s);
        translation->forceActiveFocus();
        typeText(page.view.get(), u"билет"_s);
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Add"_s)->isEnabled());
        page.shoot(u"create-words"_s);
        QTest::keyClick(page.view.get(), Qt::Key_Return); // Enter adds
        // The label carries the number of words added, so finding it also proves that Return added
        // one.
        QVERIFY(pressSoon(page.root(), u"Done (1 words added)"_s));
        // A word translated by hand is stored without a transcription, as NULL.
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM words w JOIN libraries l ON l.id = w.library_id"
                                  " WHERE l.name = 'Travel' AND w.word_en = 'ticket' AND w.word_ru = 'билет'"
                                  " AND w.transcription IS NULL"_s),
            1);
        QTRY_VERIFY(shows(page.root(), u"1 words · 0 learned"_s)); // the new library's detail view
        page.shoot(u"detail-new"_s);
    }
};

// Supplies main with an application object and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestLibraryScreens)
#include "tst_libraryscreens.moc"
