/*
 * Runs the real QML pages against a seeded store and reads the result back from the item tree and
 * the accessibility tree. A test builds a main page whose stored texts share a mark, moves through
 * the screens by pressing accessible buttons, and then asks the visible text items what they show,
 * how they are formatted and where they lie. Two tests also load the overlay page on the same
 * database and bus as their store. Waiting matters throughout, since the pages fill after a press
 * or a write: a screen is examined once a text or button belonging to it has appeared. The
 * remaining tests send real key and mouse events to the window.
 */
#include "fakehttp.h"
#include "main/shell/windowband.h"
#include "overlay/overlaycard.h"
#include "screentesting.h"
#include "shared/appfonts.h"

#include <functional>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::testing;

namespace {

// Visits a parent before its children, so a caller that keeps the first match gets the outermost,
// earliest one. An invisible item ends the walk for its whole subtree, and a null root visits
// nothing.
void eachVisibleItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit)
{
    if (!item || !item->isVisible())
        return;
    visit(item);
    for (QQuickItem* child : item->childItems())
        eachVisibleItem(child, visit);
}

// The visible button whose accessible name contains `part`.
QQuickItem* buttonNaming(QQuickItem* root, const QString& part)
{
    // The walk cannot be stopped early, so `!found` keeps the first match while the remaining
    // items are still visited. The result is null when no visible button matches.
    QQuickItem* found = nullptr;
    eachVisibleItem(root, [&](QQuickItem* item) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        if (!found && face && face->role() == QAccessible::Button
            && face->text(QAccessible::Name).contains(part))
            found = item;
    });
    return found;
}

// Presses through the accessibility action instead of the mouse, so the button's position and size
// do not matter.
bool pressNaming(QQuickItem* root, const QString& part)
{
    QQuickItem* button = buttonNaming(root, part);
    if (button)
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    // The pointer becomes the bool: true if there was a button to press. It is not dereferenced
    // here, as the press may already have changed the page.
    return button;
}

// Visible text items showing `part`: drawn as plain text (their text is never read as markup)
// or not.
struct Showings
{
    // Counts text items, not occurrences: an item whose text holds `part` twice adds one.
    int plain = 0;
    QStringList marked; // the texts of the others
};

// Sorts the matches by the `textFormat` property, not by how the text looks. A Text item that
// leaves its format at the default AutoText therefore lands in `marked`, even if its present
// content has no markup.
Showings showings(QQuickItem* root, const QString& part)
{
    Showings found;
    eachVisibleItem(root, [&](QQuickItem* item) {
        // `inherits` goes by class name, so the private Qt Quick class needs no header. Input
        // fields are of other classes and are not counted.
        if (!item->inherits("QQuickText") || !item->property("text").toString().contains(part))
            return;
        if (item->property("textFormat").toInt() == Qt::PlainText)
            ++found.plain;
        else
            found.marked.append(item->property("text").toString());
    });
    return found;
}

// What a screen reader reads that is not what it should: a name with spacing around it,
// or a plain text or a button named other than by what it shows. Every name read goes to
// `read`.
QStringList misnamed(QAccessibleInterface* face, QStringList& read)
{
    // Goes down the accessibility tree depth first, and `read` grows across the whole recursion.
    // The caller empties it between screens.
    QStringList wrong;
    // A face marked invisible takes its children out of the check as well.
    if (!face || face->state().invisible)
        return wrong;
    const QString name = face->text(QAccessible::Name);
    read.append(name);
    if (name != name.trimmed())
        wrong.append(u"spacing: '"_s + name + u'\'');
    // An interface may have no QObject behind it; then only the spacing rule applies.
    if (QObject* object = face->object()) {
        const QString text = object->property("text").toString();
        const bool plainText
            = object->inherits("QQuickText") && object->property("textFormat").toInt() == Qt::PlainText;
        const bool button = object->inherits("QQuickAbstractButton");
        // The name has to equal the trimmed text: a button showing " Know " must be read as
        // "Know". Items with blank text are exempt, so a button that shows no text can carry a
        // name of its own.
        if ((plainText || button) && !text.trimmed().isEmpty() && name != text.trimmed())
            wrong.append(u"named '"_s + name + u"' for '"_s + text + u'\'');
    }
    for (int i = 0; i < face->childCount(); ++i)
        wrong += misnamed(face->child(i), read);
    return wrong;
}

} // namespace

// The tests drive the pages in the order a user would, and each builds its store in a temporary
// directory of its own. visitScreens is the shared route: it takes a check as a callback, so the
// markup test and the naming test cover the same screens.
class TestScreenSweep : public QObject
{
    Q_OBJECT

    // Library 7 holds eight words whose every stored text carries `mark`; the last four are
    // learned, the library is active and its name carries the mark too.
    struct MainPage : MainWindowPage
    {
        // With the mark "m" the library is "Lm" and its first word is "w1m", translated "t1m" and
        // transcribed "/1m". The prefixes let a test tell a library name from a word while a
        // search for the mark alone finds them all.
        MainPage(const QString& folder, const QString& mark)
            : MainWindowPage(folder, u"sweep-"_s, [&mark](store::DatabaseBridge& db) {
                wait(db.execute(
                    u"INSERT INTO libraries (id, name, is_custom) VALUES (7, $1, 1)"_s, u"L"_s + mark));
                for (int i = 1; i <= 8; ++i) {
                    const QString n = QString::number(i);
                    wait(db.execute(u"INSERT INTO words (library_id, word_en, word_ru, transcription)"
                                    " VALUES (7, $1, $2, $3)"_s,
                        u"w"_s + n + mark, u"t"_s + n + mark, u"/"_s + n + mark));
                }
                // The comparison is between strings: "w5m" sorts after "w5" and "w4m" before it,
                // so words 5 to 8 get a progress row. This holds for single digits; a tenth word,
                // "w10m", would sort below "w5" and be left out.
                wait(
                    db.execute(u"INSERT INTO progress (word_id, language, repetitions, interval, last_review)"
                               " SELECT id, 'ru', 3, 36500, datetime('now', '-3 days') FROM words"
                               " WHERE library_id = 7 AND word_en >= 'w5'"_s));
                wait(db.execute(u"UPDATE settings SET value = '7' WHERE key = 'active_library_id'"_s));
            })
        { }
    };

    // Visits every screen of the main page that shows the library's texts, with `check`
    // called on each once it shows them.
    static void visitScreens(MainPage& page, const QString& mark,
        const std::function<void(const QString& screen, QQuickItem* root)>& check)
    {
        // The checks here return from this function or from its lambda, not from the test that
        // called it. Callers therefore ask currentTestFailed() before going on. A failure inside
        // `arrived` does not end the route either, so later screens are still visited.
        QQuickItem* root = page.root();
        const auto arrived = [&](const QString& screen) {
            // Waits for the mark in either format. Waiting for plain text alone would turn a
            // markup mistake into a timeout, instead of letting `check` report which text was
            // wrong.
            QVERIFY2(QTest::qWaitFor([&] {
                const Showings found = showings(root, mark);
                return found.plain + found.marked.size() > 0;
            }),
                qPrintable(screen));
            check(screen, root);
        };
        QTRY_VERIFY(shows(root, u"Word Libraries"_s));
        arrived(u"library grid"_s);

        // "View" has to match in full here, and the matches are kept in visiting order, as the
        // next step takes the last one.
        QList<QQuickItem*> views;
        eachVisibleItem(root, [&](QQuickItem* item) {
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
                face && face->role() == QAccessible::Button && face->text(QAccessible::Name) == u"View")
                views.append(item);
        });
        // The seeded library is reached through the last of seven View buttons. The count is
        // checked first because last() must not be called on an empty list.
        QCOMPARE(views.size(), 7);
        QAccessible::queryAccessibleInterface(views.last())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        // These numbers are the seeded ones, eight words with four learned, so they also prove
        // that the right library was opened.
        QTRY_VERIFY(shows(root, u"8 words · 4 learned"_s));
        // The heading can be there before the rows; a delete button shows that the word list has
        // arrived.
        QTRY_VERIFY(buttonNaming(root, u"Delete word"_s));
        arrived(u"library detail"_s);

        QVERIFY(press(root, u"Practice"_s));
        QTRY_VERIFY(shows(root, u"4 LEARNED"_s));
        arrived(u"practice choice"_s);

        QVERIFY(press(root, u"Flashcards"_s));
        QVERIFY(pressSoon(root, u"Start Review"_s));
        QTRY_VERIFY(shows(root, u"Tap to reveal"_s));
        arrived(u"flashcard front"_s);
        QVERIFY(pressNaming(root, mark)); // the card, named by its word
        QTRY_VERIFY(accessible(root, QAccessible::Button, u"Know"_s));
        arrived(u"flashcard back"_s);
        // Leaving the flashcards brings back the practice choice, where the next mode is started.
        // The quiz and the review are left for the same reason.
        QVERIFY(press(root, u"Exit"_s));

        QVERIFY(pressSoon(root, u"Quick Quiz"_s));
        // Exit alone would show just the frame of the quiz. A button carrying the mark shows that
        // a question has been filled in.
        QTRY_VERIFY(accessible(root, QAccessible::Button, u"Exit"_s) && buttonNaming(root, mark));
        arrived(u"quiz"_s);
        QVERIFY(press(root, u"Exit"_s));

        QVERIFY(pressSoon(root, u"Review Learned"_s));
        // As with the quiz, the heading is not enough: the marked button shows that a word is up
        // for review.
        QTRY_VERIFY(shows(root, u"Review Progress"_s) && buttonNaming(root, mark));
        arrived(u"review"_s);
        QVERIFY(press(root, u"Exit Review"_s));

        QVERIFY(pressSoon(root, u"My Progress"_s));
        QTRY_VERIFY(shows(root, u"LIBRARY MASTERY"_s));
        arrived(u"statistics"_s);
    }

private slots:
    // Markup in a stored word, translation, transcription or library name is shown as it
    // is, everywhere, and an image in it is never fetched.
    void storedMarkupIsShownAsText()
    {
        // The server is the witness for the image in the mark: a page that fetched it would have
        // to connect here. It is declared before the pages, so it outlives them.
        FakeHttpServer server([](const FakeRequest&) { return FakeResponse{.body = "GIF89a"}; });
        // The origin replaces %1, so the image address in the mark leads to this test's own
        // server.
        const QString mark = u"<b>x</b><img src=\"%1/p\">"_s.arg(QString::fromLatin1(server.origin()));
        QTemporaryDir dir;
        MainPage page(dir.path(), mark);
        QVERIFY2(page.root(), qPrintable(page.error()));
        visitScreens(page, mark, [&](const QString& screen, QQuickItem* root) {
            const Showings found = showings(root, mark);
            QVERIFY2(found.marked.isEmpty(), qPrintable(screen + u": "_s + found.marked.join(u" | "_s)));
        });
        // A failed check inside visitScreens ended only that function or its lambda. Without this
        // the test would go on from an unknown screen.
        if (QTest::currentTestFailed())
            return;
        // The route ends on the statistics screen, which is the one searched here. Words,
        // translations and transcriptions begin with other characters, so "L" and the mark
        // together match the library name alone.
        QCOMPARE(showings(page.root(), u"L"_s + mark).plain, 1); // the library's name, in full

        // The card, on the overlay's own page.
        QQmlEngine engine;
        // The overlay reads the database seeded for the main page and shares its bus. Its context
        // is read-only and answers commands with a null result, so no host has to be running.
        engine.addImportPath(u"qrc:/"_s);
        (new store::PageContext(u"overlay"_s, store::PageContext::OpenMode::ReadOnly,
             {page.store.db, *page.store.bus,
                 [](QString, Json) -> QCoro::Task<CommandResult> { co_return CommandResult(nullptr); },
                 dir.path()}))
            ->attachTo(engine);
        // The view uses the engine and is declared after it, so it is destroyed first.
        QQuickView overlay(&engine, nullptr);
        overlay.setResizeMode(QQuickView::SizeRootObjectToView);
        overlay.resize(240, 200);
        overlay.setSource(QUrl(u"qrc:/Mirvo/Ui/OverlayPage.qml"_s));
        // The root object is null if the QML did not load. value(0) gives an empty error rather
        // than failing when the list is empty.
        QVERIFY2(overlay.rootObject(), qPrintable(overlay.errors().value(0).toString()));
        overlay.show();
        QTRY_COMPARE(showings(overlay.rootObject(), mark).plain, 3); // word, transcription, translation
        QCOMPARE(showings(overlay.rootObject(), mark).marked, QStringList());

        // There is no event to wait for when something must not happen, hence a fixed pause before
        // the count is read.
        QTest::qWait(500); // time for any fetch to reach the server
        // Covers the main page's screens as well as the card, since both ran while this server was
        // listening.
        QCOMPARE(server.connections(), 0);
    }

    // The card keeps nothing of the words it showed before: a run of hours stays flat.
    void theCardLetsGoOfTheWordBefore()
    {
        // The proof rests on QString's implicit sharing: copies point to one buffer with a
        // reference count. The test keeps its own copies of the shown texts, moves the card on,
        // and then looks whether someone else still holds those buffers.
        QTemporaryDir dir;
        StoreFixture main(dir.path());
        main.open();
        // The library has exactly two words, so ruling out the shown one leaves a single
        // successor.
        wait(main.db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (100, 'two', 1)"_s));
        wait(main.db.execute(
            u"INSERT INTO words (id, library_id, word_en, word_ru, transcription) VALUES"
            " (9001, 100, 'tide', 'прилив', '/taɪd/'), (9002, 100, 'shore', 'берег', '/ʃɔːr/')"_s));
        wait(main.db.execute(u"UPDATE settings SET value = '100' WHERE key = 'active_library_id'"_s));
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        (new store::PageContext(u"overlay"_s, store::PageContext::OpenMode::ReadOnly,
             {main.db, *main.bus,
                 [](QString, Json) -> QCoro::Task<CommandResult> { co_return CommandResult(nullptr); },
                 dir.path()}))
            ->attachTo(engine);
        QQuickView overlay(&engine, nullptr);
        overlay.resize(240, 200);
        overlay.setSource(QUrl(u"qrc:/Mirvo/Ui/OverlayPage.qml"_s));
        QVERIFY2(overlay.rootObject(), qPrintable(overlay.errors().value(0).toString()));
        auto* card = overlay.rootObject()->findChild<ui::OverlayCard*>();
        QVERIFY(card);
        // Waits until a word is loaded and displayed, as the copies taken below must be of texts
        // the page has really used.
        QTRY_VERIFY(card->hasWord() && card->shown());
        // The window fades, not the card's drawing.
        QTRY_COMPARE(overlay.opacity(), 1.0);

        // Only the other word can come next.
        const QString before = card->wordEn();
        // This copy shares its buffer with the card, so at this point the string does count as
        // shared.
        const QString translation = card->translation();
        // The row goes to whichever word is on the card, so the test does not depend on which of
        // the two came first. It has to be stored before the change is asked for.
        wait(main.db.execute(
            u"INSERT INTO progress (word_id, language, repetitions) VALUES ($1, 'ru', 3)"_s, card->wordId()));
        wait(card->changeCycle());
        // Has to come before the sharing checks: if the same word were still shown, the page would
        // rightly hold its text.
        QVERIFY(card->wordEn() != before);
        // Not shared means that `before` is the last reference to the buffer. A binding, cache or
        // property still keeping the old word would make this fail.
        QVERIFY2(!before.data_ptr().isShared(), "the page still holds the word before");
        QVERIFY2(!translation.data_ptr().isShared(), "the page still holds the translation before");
    }

    // A word of ten thousand letters keeps its row: the other columns stay in view.
    void aVeryLongWordIsElided()
    {
        QTemporaryDir dir;
        MainPage page(dir.path(), u"m"_s);
        QVERIFY2(page.root(), qPrintable(page.error()));
        const QString word = QString(10000, u'W');
        // The mark is "m", so this is the first seeded word. One bound value fills three columns,
        // which strains each of them in the same row.
        wait(page.store.db.execute(u"UPDATE words SET word_en = $1, word_ru = $1, transcription = $1"
                                   " WHERE word_en = 'w1m'"_s,
            word));
        QTRY_VERIFY(shows(page.root(), u"Word Libraries"_s));
        QList<QQuickItem*> views;
        eachVisibleItem(page.root(), [&](QQuickItem* item) {
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
                face && face->role() == QAccessible::Button && face->text(QAccessible::Name) == u"View")
                views.append(item);
        });
        QTRY_COMPARE(views.size(), 7);
        QAccessible::queryAccessibleInterface(views.last())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(buttonNaming(page.root(), u"Delete word"_s));

        // Several columns hold this same text, so the first match in visiting order is the one
        // measured.
        QQuickItem* longText = nullptr;
        eachVisibleItem(page.root(), [&](QQuickItem* item) {
            if (item->inherits("QQuickText") && item->property("text").toString() == word && !longText)
                longText = item;
        });
        QVERIFY(longText);
        page.shoot(u"long-word"_s);
        // Counts on exactly this nesting. Another layer around the text would make `row` something
        // narrower, and the measurements below would lose their meaning.
        QQuickItem* row = longText->parentItem()->parentItem(); // text, RowLayout, WordRow
        QList<QQuickItem*> trash;
        // Starting the walk at the row leaves out the delete buttons of the other seven words.
        eachVisibleItem(row, [&](QQuickItem* item) {
            if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item); face
                && face->role() == QAccessible::Button && face->text(QAccessible::Name) == u"Delete word")
                trash.append(item);
        });
        QCOMPARE(trash.size(), 1);
        // Maps the button into the row's coordinates. Only left and right are of interest, so a
        // height of 1 is enough.
        const QRectF inRow = trash.front()->mapRectToItem(row, QRectF(0, 0, trash.front()->width(), 1));
        QVERIFY2(inRow.left() >= 0 && inRow.right() <= row->width(),
            qPrintable(u"trash at %1..%2 of %3"_s.arg(inRow.left()).arg(inRow.right()).arg(row->width())));
        // Bounds the column itself: even with the button in view, one text must not take a third
        // of the row.
        QVERIFY(longText->width() < row->width() / 3);
        // A narrow item could also be cutting its text off at the edge; `truncated` tells that the
        // text was really shortened to fit.
        QVERIFY(longText->property("truncated").toBool()); // elided
    }

    // Screen readers read names without the spacing of the visible text, and texts and
    // buttons by what they show.
    void everyScreenNamesWhatItShows()
    {
        QTemporaryDir dir;
        MainPage page(dir.path(), u"m"_s);
        QVERIFY2(page.root(), qPrintable(page.error()));
        // Refilled by each call of `check`, so after a call it holds the names of that screen
        // alone.
        QStringList read;
        const auto check = [&](const QString& screen, QQuickItem*) {
            read.clear();
            // Starts from the window and not from the page's root item, as a screen reader does.
            // The item passed in goes unused, which is why null will do further down.
            const QStringList wrong = misnamed(QAccessible::queryAccessibleInterface(page.view.get()), read);
            QVERIFY2(wrong.isEmpty(), qPrintable(screen + u": "_s + wrong.join(u", "_s)));
            // An empty tree would have no wrong names and would pass. Finding the "My Progress"
            // name proves that the walk got down to the page.
            QVERIFY2(read.contains(u"My Progress"_s), qPrintable(screen)); // the walk reaches the page
        };
        visitScreens(page, u"m"_s, check);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(press(page.root(), u"Settings"_s));
        QTRY_VERIFY(shows(page.root(), u"Interface typeface"_s));
        check(u"settings"_s, nullptr);
        // Looks at the names left by the check just above, to show that the settings themselves
        // were read and not just the frame around them.
        QVERIFY(read.contains(u"Reset"_s) && read.contains(u"Test pronunciation"_s));
        QVERIFY(press(page.root(), u"Libraries"_s));
        // The tab returns to the library that visitScreens had opened, not to the grid. Going back
        // from there is needed to reach "Create Library".
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Back to Libraries"_s));
        QVERIFY(press(page.root(), u"Back to Libraries"_s));
        QVERIFY(pressSoon(page.root(), u"Create Library"_s));
        QTRY_VERIFY(shows(page.root(), u"Create Custom Library"_s));
        check(u"create"_s, nullptr);
    }

    // After "Create" the keyboard goes on in the English field of the word form.
    void createMovesTheKeyboardToTheWordForm()
    {
        QTemporaryDir dir;
        MainPage page(dir.path(), u"m"_s);
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Create Library"_s));
        QQuickItem* name = nullptr;
        // The assignment is inside the condition on purpose: the lookup is repeated until the
        // field exists, and `name` is then set.
        QTRY_VERIFY(
            name = accessible(page.root(), QAccessible::EditableText, u"e.g., Travel, Business, IT..."_s));
        name->forceActiveFocus();
        typeText(page.view.get(), u"Travel"_s);
        // Submits from the keyboard, so no mouse click can have moved the focus before it is
        // checked.
        QTest::keyClick(page.view.get(), Qt::Key_Return);
        QTRY_VERIFY(shows(page.root(), u"Add words to your library"_s));
        auto* english = accessible(page.root(), QAccessible::EditableText, u"Type a word..."_s);
        QVERIFY(english);
        // Keys go to the item with active focus, so typing has to wait until the focus has moved.
        QTRY_VERIFY(english->hasActiveFocus());
        typeText(page.view.get(), u"ticket"_s);
        QCOMPARE(english->property("text").toString(), u"ticket"_s);

        // A word of ten thousand letters is listed cut short, its translation beside it.
        const QString word(10000, u'W');
        QGuiApplication::clipboard()->setText(word);
        // Selects "ticket" so that the paste replaces it; otherwise the field would hold "ticket"
        // followed by the long word.
        QTest::keyClick(page.view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(page.view.get(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(english->property("text").toString(), word);
        accessible(page.root(), QAccessible::EditableText, u"Auto-translated"_s)->forceActiveFocus();
        typeText(page.view.get(), u"слово"_s);
        QTest::keyClick(page.view.get(), Qt::Key_Return);
        // Finds a text item by its full text and, having no guard, returns the last match. The
        // input fields are not of this class, so text still sitting in the form is not mistaken
        // for a listed word.
        const auto textOf = [&page](const QString& shown) {
            QQuickItem* found = nullptr;
            eachVisibleItem(page.root(), [&](QQuickItem* item) {
                if (item->inherits("QQuickText") && item->property("text").toString() == shown)
                    found = item;
            });
            return found;
        };
        // The listed entry is the sign that Return stored the word and the list was refreshed.
        QTRY_VERIFY(textOf(word));
        QQuickItem* listed = textOf(word);
        QQuickItem* translation = textOf(u"слово"_s);
        QVERIFY(translation);
        QQuickItem* row = listed->parentItem();
        // Both boxes are mapped into the row, so their edges can be compared even if the two items
        // have different parents.
        const QRectF wordBox = listed->mapRectToItem(row, QRectF(0, 0, listed->width(), 1));
        const QRectF translationBox = translation->mapRectToItem(row, QRectF(0, 0, translation->width(), 1));
        QVERIFY(listed->property("truncated").toBool());
        QVERIFY(wordBox.right() <= translationBox.left());
        QVERIFY(translationBox.left() >= 0 && translationBox.right() <= row->width());
        // The long word has to give way, not its neighbour: the short translation must be shown in
        // full.
        QCOMPARE(translation->property("truncated").toBool(), false);
    }

    void windowGrabRegion_data()
    {
        // The bar covers x 24 to 876 and y 24 to 80, the wordmark x 40 to 110 and y 36 to 64. A
        // point grabs if it lies in the band but off the bar, or on the wordmark.
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("grabs");
        // A band of 900 x 104 with the bar at (24, 24, 852, 56) and the wordmark at its left.
        QTest::newRow("band above the bar") << QPointF(400, 10) << true;
        QTest::newRow("band left of the bar") << QPointF(10, 50) << true;
        QTest::newRow("wordmark") << QPointF(60, 50) << true;
        QTest::newRow("tab in the middle") << QPointF(450, 50) << false;
        QTest::newRow("right end of the bar") << QPointF(860, 50) << false;
        // The bar's corner belongs to the bar, so its boundary does not grab.
        QTest::newRow("bar's edge") << QPointF(24, 24) << false;
        // y 120 lies below the band's height of 104; being off the bar is not enough.
        QTest::newRow("outside the band") << QPointF(400, 120) << false;
    }
    void windowGrabRegion()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, grabs);
        // The arguments after the point are the band's size, the bar and the wordmark, in the same
        // coordinates.
        QCOMPARE(ui::grabsWindow(point, {900, 104}, {24, 24, 852, 56}, {40, 36, 70, 28}), grabs);
    }

    // A drag moves the window from the band and the wordmark only, never from a tab or the
    // rest of the tab bar; a double click there maximises and restores it.
    void titleBandMovesAndMaximisesTheWindow_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("grabs");
        // The names are matched in `spot`, where a name other than the first three falls through
        // to the right end of the bar.
        QTest::newRow("band") << u"band"_s << true;
        QTest::newRow("wordmark") << u"wordmark"_s << true;
        QTest::newRow("tab") << u"tab"_s << false;
        QTest::newRow("right end of the bar") << u"bar end"_s << false;
    }
    void titleBandMovesAndMaximisesTheWindow()
    {
        QFETCH(QString, where);
        QFETCH(bool, grabs);
        QTemporaryDir dir;
        MainPage page(dir.path(), u"m"_s);
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(QTest::qWaitForWindowExposed(page.view.get()));
        QQuickItem* wordmark = nullptr;
        QTRY_VERIFY(wordmark = accessible(page.root(), QAccessible::Graphic, u"Mirvo"_s));
        // The bar is taken to be the wordmark's direct parent; the band and bar-end positions are
        // measured from it.
        QQuickItem* bar = wordmark->parentItem();
        QQuickItem* tab = accessible(page.root(), QAccessible::Button, u"Practice"_s);
        QVERIFY(tab);
        auto* drag = page.root()->findChild<QObject*>(u"window-drag"_s);
        QVERIFY(drag);
        // Where the press goes, as the window is laid out now.
        const auto spot = [&] {
            // 12 pixels left of the bar's edge is band, 12 pixels inside its right edge is bar.
            // Positions are worked out at each call, because maximising changes the layout.
            const QPointF at = where == u"band" ? bar->mapToScene(QPointF(-12, bar->height() / 2))
                : where == u"wordmark"
                ? wordmark->mapToScene(QPointF(wordmark->width() / 2, wordmark->height() / 2))
                : where == u"tab" ? tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2))
                                  : bar->mapToScene(QPointF(bar->width() - 12, bar->height() / 2));
            return at.toPoint();
        };
        const QPoint p = spot();
        QWindow* window = page.view.get();

        QTest::mousePress(window, Qt::LeftButton, {}, p);
        // Moves 40 pixels in steps of 4, as a drag handler becomes active only after the pointer
        // has passed the drag threshold.
        for (int dx = 4; dx <= 40; dx += 4)
            QTest::mouseMove(window, p + QPoint(dx, 0));
        // Read while the button is still down, since the release ends the drag.
        QCOMPARE(drag->property("active").toBool(), grabs);
        QTest::mouseRelease(window, Qt::LeftButton, {}, p + QPoint(40, 0));
        QTRY_VERIFY(!drag->property("active").toBool());

        QTest::qWait(600); // the press above is no first click
        QTest::mouseDClick(window, Qt::LeftButton, {}, p);
        // Where nothing should happen, this compares false with false and passes at once. The
        // later look in the else branch is what would catch a late maximise.
        QTRY_COMPARE(bool(window->windowStates() & Qt::WindowMaximized), grabs);
        if (grabs) {
            // Keeps the two double clicks apart, so that they are not taken for one run of clicks.
            // The second one asks `spot` again, as the bar has moved or grown meanwhile.
            QTest::qWait(600);
            QTest::mouseDClick(window, Qt::LeftButton, {}, spot());
            QTRY_VERIFY(!(window->windowStates() & Qt::WindowMaximized));
        } else {
            QTest::qWait(100);
            QVERIFY(!(window->windowStates() & Qt::WindowMaximized));
        }
    }

    // Each font tile of Settings previews "Aa" in its own family, not in a fallback.
    void fontTilesPreviewTheirOwnFamily()
    {
        QTemporaryDir dir;
        MainPage page(dir.path(), u"m"_s);
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Settings"_s));
        QTRY_VERIFY(shows(page.root(), u"Interface typeface"_s));
        for (const ui::AppFont& font : ui::APP_FONTS) {
            const QString family = ui::firstFamily(font.family);
            QQuickItem* tile
                = accessible(page.root(), QAccessible::RadioButton, QString::fromUtf16(font.label));
            QVERIFY2(tile, qPrintable(family));
            QQuickItem* preview = nullptr;
            // Searches inside the tile only, since the other tiles show the same "Aa".
            eachVisibleItem(tile, [&](QQuickItem* item) {
                if (item->inherits("QQuickText") && item->property("text").toString() == u"Aa")
                    preview = item;
            });
            QVERIFY2(preview, qPrintable(family));
            // Separates two failures: a family that was not registered at all, and a preview that
            // does not use it.
            QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
            // QFontInfo tells which font is really used. QFont::family() would just repeat the
            // requested name, even when a fallback is drawn.
            QCOMPARE(QFontInfo(preview->property("font").value<QFont>()).family(), family);
        }
    }
};

// The tests need windows, fonts and a clipboard, hence the main function that creates a GUI
// application.
QTEST_MAIN(TestScreenSweep)
#include "tst_screensweep.moc"
