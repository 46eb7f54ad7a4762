/*
 * Drives the practice tab through its visible interface, the way a learner would: it presses
 * buttons by their accessible names, sends keys and mouse clicks, and waits for the expected text.
 * Flashcards, the quiz and the review of learned words are covered, with their failures, keyboard
 * use and closing panels. Each test builds its own temporary folder and a page on a freshly seeded
 * store, so tests share no rows. After an action the tests wait for the screen first and then,
 * where the stored result matters, count rows in the progress table with SQL.
 */
#include "screentesting.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::StringLiterals;
using namespace mirvo;
using namespace mirvo::testing;

// Qt Test runs each private slot as a test of its own. A failing QVERIFY returns from the slot at
// once, so cleanup is left to the destructors of the local objects.
class TestPracticeScreens : public QObject
{
    Q_OBJECT

    // The main page on a store whose library 7 has a few words of its own.
    struct MainPage : MainWindowPage
    {
        // The callback fills the store through raw SQL, waiting for each statement before it sends
        // the next. It writes no progress rows itself, though later tests update progress for
        // these words and count on finding rows there.
        explicit MainPage(const QString& folder)
            : MainWindowPage(folder, u"practice-"_s, [](store::DatabaseBridge& db) {
                wait(db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (7, 'Kitchen', 1)"_s));
                // The number of words here fixes the figures expected below, such as "4 DUE", "4
                // NEW" and "1 / 4". Adding a word means changing those texts and the word lists
                // the tests use to find the current card.
                const QList<QStringList> words{{u"knife"_s, u"нож"_s, u"/naɪf/"_s},
                    {u"spoon"_s, u"ложка"_s, u""_s}, {u"plate"_s, u"тарелка"_s, u"/pleɪt/"_s},
                    {u"cup"_s, u"чашка"_s, u"/kʌp/"_s}};
                // NULLIF lets a word without a transcription be stored as NULL instead of as empty
                // text.
                for (const QStringList& word : words)
                    wait(db.execute(u"INSERT INTO words (library_id, word_en, word_ru, transcription)"
                                    " VALUES (7, $1, $2, NULLIF($3, ''))"_s,
                        word.at(0), word.at(1), word.at(2)));
                // This is an UPDATE, so it relies on the settings row being there already. With no
                // such row it would change nothing and raise no error, and library 7 would not
                // become the active one.
                wait(db.execute(u"UPDATE settings SET value = '7' WHERE key = 'active_library_id'"_s));
            })
        { }
    };

private slots:
    // Walks one card from the selection view to a saved rating, then checks that the rating shows
    // up in the counts when the tab is opened again.
    void flashcardsThroughTheScreen()
    {
        // Declared before the page so that it is destroyed after it: the folder is removed only
        // once the page using it is gone.
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        // QTRY_VERIFY keeps the event loop running and tries again until it times out, so it is
        // used for the first sign of a new view. Plain QVERIFY looks once, for things that must
        // already be there by then.
        QTRY_VERIFY(shows(page.root(), u"Active library: Kitchen"_s));
        QTRY_VERIFY(shows(page.root(), u"4 DUE"_s));
        QVERIFY(shows(page.root(), u"0%"_s));
        page.shoot(u"select"_s);

        QVERIFY(press(page.root(), u"Review Learned"_s)); // nothing learned: stays
        QVERIFY(shows(page.root(), u"Active library: Kitchen"_s));
        QVERIFY(press(page.root(), u"Flashcards"_s));
        QTRY_VERIFY(shows(page.root(), u"Flashcard Review"_s));
        page.shoot(u"flashcard-intro"_s);
        QVERIFY(pressSoon(page.root(), u"Start Review"_s));
        QTRY_VERIFY(shows(page.root(), u"1 / 4"_s));
        QTRY_VERIFY(shows(page.root(), u"Tap to reveal"_s));
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"Know"_s)); // hidden on the front
        page.shoot(u"flashcard-front"_s);

        // Turn the card: the card itself is a button named by its word.
        QVERIFY(std::ranges::any_of(QStringList{u"knife"_s, u"spoon"_s, u"plate"_s, u"cup"_s},
            [&page](const QString& word) { return press(page.root(), word); }));
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Know"_s));
        page.shoot(u"flashcard-back"_s);
        QVERIFY(press(page.root(), u"Know"_s));
        QTRY_VERIFY(shows(page.root(), u"2 / 4"_s));
        // "Know" makes the word known: three repetitions, next look in 36,500 days.
        QCOMPARE(
            page.store.count(u"SELECT COUNT(*) FROM progress WHERE repetitions = 3 AND interval = 36500"_s),
            1);

        // Leaving the tab discards the mode: the selection view returns with fresh counts.
        QVERIFY(press(page.root(), u"Libraries"_s));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        // Four words were due and one was just rated as known, which moves it 36,500 days ahead,
        // so 4 - 1 = 3 remain.
        QTRY_VERIFY(shows(page.root(), u"3 DUE"_s));
    }

    // A failed fetch shows the store's message with a way back and a retry; a rating the
    // store refuses shows its message and keeps the card to be rated again.
    void flashcardFailuresShowOnTheScreen()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        QTRY_VERIFY(shows(page.root(), u"4 DUE"_s));
        QVERIFY(press(page.root(), u"Flashcards"_s));
        QTRY_VERIFY(shows(page.root(), u"Flashcard Review"_s));
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Start Review"_s));

        // Renaming the table makes the next fetch fail but keeps its rows, so renaming it back is
        // enough for the retry to find all four words. It is done only after the intro is up, so
        // that the earlier loads succeed.
        wait(page.store.db.execute(u"ALTER TABLE words RENAME TO words_away"_s));
        QVERIFY(press(page.root(), u"Start Review"_s));
        // The text is SQLite's own message, and 1 is its general error code, SQLITE_ERROR.
        QTRY_VERIFY(shows(page.root(), u"no such table: words (code 1)"_s));
        QVERIFY(shows(page.root(), u"The cards could not be loaded"_s));
        QVERIFY(!shows(page.root(), u"Loading cards..."_s));
        QVERIFY(accessible(page.root(), QAccessible::Button, u"Back to Practice"_s));
        page.shoot(u"flashcard-failed"_s);
        wait(page.store.db.execute(u"ALTER TABLE words_away RENAME TO words"_s));
        QVERIFY(press(page.root(), u"Retry"_s));
        QTRY_VERIFY(shows(page.root(), u"1 / 4"_s));
        // The old message has to go once a retry succeeds, not stay beside the loaded cards.
        QVERIFY(!shows(page.root(), u"no such table: words (code 1)"_s));
        QTRY_VERIFY(shows(page.root(), u"Tap to reveal"_s));

        // The trigger refuses every UPDATE of progress while reads go on working, so the loaded
        // card stays usable and only saving the rating fails. SQLite reports RAISE(FAIL) as a
        // constraint error, code 19, which is the code expected on the screen below.
        wait(page.store.db.execute(u"CREATE TRIGGER full_disk BEFORE UPDATE ON progress"
                                   " BEGIN SELECT RAISE(FAIL, 'disk full'); END"_s));
        // The test does not assume which word comes first. any_of stops at the first press that
        // succeeds, so the card is turned exactly once.
        QVERIFY(std::ranges::any_of(QStringList{u"knife"_s, u"spoon"_s, u"plate"_s, u"cup"_s},
            [&page](const QString& word) { return press(page.root(), word); }));
        QVERIFY(pressSoon(page.root(), u"Know"_s));
        QTRY_VERIFY(shows(page.root(), u"disk full (code 19)"_s));
        QVERIFY(shows(page.root(), u"The rating was not saved"_s));
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Know"_s)); // to be rated again
        QVERIFY(shows(page.root(), u"1 / 4"_s));
        page.shoot(u"flashcard-rating-failed"_s);
        wait(page.store.db.execute(u"DROP TRIGGER full_disk"_s));
        // "Know" is pressed without turning the card again, which holds only if the refused rating
        // left the card on its back.
        QVERIFY(press(page.root(), u"Know"_s));
        QTRY_VERIFY(shows(page.root(), u"2 / 4"_s));
        QVERIFY(!shows(page.root(), u"disk full (code 19)"_s));
        // One row, not two: the refused attempt left nothing behind, and only the second rating
        // counts.
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM progress WHERE repetitions = 3"_s), 1);
    }

    // Counts read as grouped whole numbers, never in exponent form.
    void largeCountsAreGrouped()
    {
        // Set before the page is built, so that the machine's regional settings do not decide how
        // the numbers look. The default locale belongs to the whole process and stays in force for
        // the tests that run after this one.
        QLocale::setDefault(QLocale::c());
        QTemporaryDir dir;
        MainWindowPage page(dir.path(), u"practice-"_s, [](store::DatabaseBridge& db) {
            wait(db.execute(u"INSERT INTO libraries (id, name, is_custom) VALUES (7, 'Huge', 1)"_s));
            // The recursive query starts at 1 and adds a row while i is below 100000, so the last
            // row is 100000 itself and the words run from w1 to w100000. A single statement
            // replaces 100,000 separate inserts.
            wait(
                db.execute(u"INSERT INTO words (library_id, word_en, word_ru)"
                           " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                           " SELECT 7, 'w' || i, 'с' || i FROM n"_s));
            wait(db.execute(u"UPDATE settings SET value = '7' WHERE key = 'active_library_id'"_s));
        });
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        // Waits up to 20 seconds instead of the default five, as the store is far larger than in
        // the other tests.
        QTRY_VERIFY_WITH_TIMEOUT(shows(page.root(), u"100,000 DUE"_s), 20000);
        QVERIFY(shows(page.root(), u"100,000"_s)); // the TOTAL tile
        QVERIFY(!shows(page.root(), u"1e+05"_s));
        page.shoot(u"large-counts"_s);
    }

    // Answers one quiz question, then sets two words as learned directly in the store and gets
    // both wrong in the review, so that they must lose their learned state.
    void quizAndReviewThroughTheScreen()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        QTRY_VERIFY(shows(page.root(), u"4 NEW"_s));
        QVERIFY(press(page.root(), u"Quick Quiz"_s));
        // A word takes two right answers in the quiz before it counts as learned, so a fresh
        // question starts at 0 of 2.
        QTRY_VERIFY(shows(page.root(), u"0 / 2 correct"_s));
        QVERIFY(shows(page.root(), u"0 / 4"_s));
        page.shoot(u"quiz-question"_s);
        // Either option will do, right or wrong, since only the effect of answering is checked.
        // The || stops after the first successful press, so a single answer is given.
        QVERIFY(press(page.root(), u"тарелка"_s) || press(page.root(), u"нож"_s));
        // Once an answer is given, the other options must be gone or disabled, so that a second
        // press cannot count. The button is looked up again for the second test, which runs only
        // when the first finds one.
        QTRY_VERIFY(!accessible(page.root(), QAccessible::Button, u"чашка"_s)
            || !accessible(page.root(), QAccessible::Button, u"чашка"_s)->isEnabled());
        page.shoot(u"quiz-answered"_s);
        QVERIFY(press(page.root(), u"Exit"_s));
        QTRY_VERIFY(shows(page.root(), u"Active library: Kitchen"_s));

        // Two words learned long ago make the review open.
        wait(page.store.db.execute(
            u"UPDATE progress SET repetitions = 3, interval = 36500,"
            " last_review = datetime('now', '-3 days')"
            " WHERE word_id IN (SELECT id FROM words WHERE word_en IN ('knife', 'cup'))"_s));
        // The UPDATE went straight to the store, past the screen. Leaving the tab and coming back
        // makes the selection view read its counts again.
        QVERIFY(press(page.root(), u"Libraries"_s));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        QTRY_VERIFY(shows(page.root(), u"2 LEARNED"_s));
        QVERIFY(press(page.root(), u"Review Learned"_s));
        QTRY_VERIFY(shows(page.root(), u"1 / 2"_s));
        QVERIFY(shows(page.root(), u"LEARNED WORD"_s));
        page.shoot(u"review-card"_s);
        // Only knife and cup are under review, so the translations of spoon and plate are wrong
        // for either card. Both words are therefore forgotten whichever comes first, which gives
        // the "2 words were forgotten" expected at the end.
        QVERIFY(press(page.root(), u"ложка"_s) || press(page.root(), u"тарелка"_s));
        QTRY_VERIFY(shows(page.root(), u"2 / 2"_s));
        QVERIFY(press(page.root(), u"ложка"_s) || press(page.root(), u"тарелка"_s));
        QTRY_VERIFY(shows(page.root(), u"Review Finished!"_s));
        QVERIFY(shows(page.root(),
            u"You've reviewed 2 learned words. 2 words were forgotten and returned to the learning queue."_s));
        page.shoot(u"review-finished"_s);
        // Three repetitions mark a word as learned here. Both reviewed words must have dropped
        // below that, and the one quiz answer given earlier is not enough to reach it.
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM progress WHERE repetitions >= 3"_s), 0);
        QCOMPARE(page.store.count(u"SELECT COUNT(*) FROM progress WHERE language <> 'ru'"_s), 0);
    }

    // The whole way by key: Ctrl+2 opens the tab, Enter the first mode card, the card
    // turns and is rated by key, Escape leaves; the arrows pick the quiz, a digit answers.
    // The key hints leave the buttons' names as their labels.
    void practiceByKeyboard()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        // Keys go to the item with active focus, and that needs an active window, so activation is
        // requested and awaited before the first key.
        page.view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(page.view.get()));
        // Waits for the tab bar before the shortcut is sent: a key click is delivered once and is
        // not repeated if the page is not ready.
        QTRY_VERIFY(
            accessible(page.root(), QAccessible::Button, u"Practice"_s) || shows(page.root(), u"Practice"_s));
        QQuickView* window = page.view.get();
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        QTRY_VERIFY(shows(page.root(), u"4 DUE"_s));

        QTest::keyClick(window, Qt::Key_Down); // the first mode card
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(shows(page.root(), u"Flashcard Review"_s));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(shows(page.root(), u"1 / 4"_s));
        QTRY_VERIFY(shows(page.root(), u"Tap to reveal"_s));
        QTest::keyClick(window, Qt::Key_3); // the front: no rating
        QVERIFY(shows(page.root(), u"Tap to reveal"_s));
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(accessible(page.root(), QAccessible::Button, u"Know"_s));
        QVERIFY(accessible(page.root(), QAccessible::Button, u"Don't know"_s));
        page.shoot(u"flashcard-keys"_s);
        // The same key that did nothing on the front now rates the card as "Know". The single row
        // counted below also confirms that the earlier press saved no rating.
        QTest::keyClick(window, Qt::Key_3);
        QTRY_VERIFY(shows(page.root(), u"2 / 4"_s));
        QCOMPARE(
            page.store.count(u"SELECT COUNT(*) FROM progress WHERE repetitions = 3 AND interval = 36500"_s),
            1);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(shows(page.root(), u"Active library: Kitchen"_s));

        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(shows(page.root(), u"0 / 2 correct"_s));
        QVERIFY(accessible(page.root(), QAccessible::Button, u"чашка"_s));
        page.shoot(u"quiz-keys"_s);
        QTest::keyClick(window, Qt::Key_1);
        // One row comes from the flashcard rated above and one from this quiz answer. Right or
        // wrong, the answer sets last_review, so the test need not know which option the digit 1
        // picked.
        QTRY_COMPARE(page.store.count(u"SELECT COUNT(*) FROM progress WHERE last_review IS NOT NULL"_s), 2);

        QTest::keyClick(window, Qt::Key_4, Qt::ControlModifier);
        // The caption depends on whether the digit hit the right option: still 0 of 2, or 1 of 2.
        // Both have to be gone once the other tab is open.
        QTRY_VERIFY(!shows(page.root(), u"0 / 2 correct"_s)
            && !shows(page.root(), u"1 / 2 correct — one more to learn!"_s));
        // Coming back lands on the selection view, not in the quiz that was left.
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        QTRY_VERIFY(shows(page.root(), u"Active library: Kitchen"_s));
    }

    // Tab reaches the buttons and rings the focused one; a click takes no focus and shows
    // no ring.
    void focusRingOnlyFromTheKeyboard()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        page.view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(page.view.get()));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        QTRY_VERIFY(shows(page.root(), u"4 DUE"_s));
        QQuickView* window = page.view.get();
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QQuickItem* start = nullptr;
        QTRY_VERIFY((start = accessible(page.root(), QAccessible::Button, u"Start Review"_s)));

        // Finds the ring by object name among the button's QObject children. A button without one
        // counts as showing no ring, and isVisible is false as well when a parent item is hidden.
        const auto ring = [](QQuickItem* button) {
            const auto rings = button->findChildren<QQuickItem*>(u"focus-ring"_s);
            return !rings.isEmpty() && rings.first()->isVisible();
        };
        QQuickItem* back = accessible(page.root(), QAccessible::Button, u"Back to Practice"_s);
        QVERIFY(back);
        // The pointer rests on the button to show that hovering alone brings up no ring. Mouse
        // functions take window coordinates, so the button's centre is mapped to the scene first.
        QTest::mouseMove(window, back->mapToScene(back->boundingRect().center()).toPoint());
        QVERIFY(!ring(back));
        // Reading order: the four tabs, then the screen's own controls.
        for (const QString& name : {u"Libraries"_s, u"Practice"_s, u"My Progress"_s, u"Settings"_s}) {
            // One Tab per control, so the order is checked exactly: four presses for the tabs, a
            // fifth for "Back to Practice" and a sixth for "Start Review". A new focusable control
            // among them would shift every later step.
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem* tab = accessible(page.root(), QAccessible::Button, name);
            QVERIFY(tab);
            QTRY_VERIFY2(tab->hasActiveFocus(), qPrintable(name));
        }
        QTest::keyClick(window, Qt::Key_Tab);
        QTRY_VERIFY(back->hasActiveFocus());
        QVERIFY(ring(back));
        page.shoot(u"focus-ring"_s);
        QTest::keyClick(window, Qt::Key_Tab);
        QTRY_VERIFY(start->hasActiveFocus());
        QVERIFY(ring(start));
        QVERIFY(!ring(back));

        // Space presses the focused button; its view goes, and the keys reach the mode again.
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(shows(page.root(), u"Tap to reveal"_s));
        // Space now turns the card instead of pressing a button, which shows that focus went back
        // to the mode when the intro closed.
        QTest::keyClick(window, Qt::Key_Space);
        QQuickItem* know = nullptr;
        QTRY_VERIFY((know = accessible(page.root(), QAccessible::Button, u"Know"_s)));
        // Sends a real mouse click instead of using the accessible press, because what a click
        // does to focus is the point here.
        QTest::mouseClick(
            window, Qt::LeftButton, {}, know->mapToScene(know->boundingRect().center()).toPoint());
        QTRY_VERIFY(shows(page.root(), u"2 / 4"_s));
        // The pointer found on the first card is read again after the second appears, so the
        // button item has to live through the change of card.
        QVERIFY(!know->hasActiveFocus());
        QVERIFY(!ring(know));
        QQuickItem* exit = accessible(page.root(), QAccessible::Button, u"Exit"_s);
        QVERIFY(exit);
        QTest::mouseClick(
            window, Qt::LeftButton, {}, exit->mapToScene(exit->boundingRect().center()).toPoint());
        QTRY_VERIFY(shows(page.root(), u"Active library: Kitchen"_s));
        // The clicked "Exit" button went away with its view, and focus must not have landed on
        // another button, or keys such as Space would press it. The class is matched by name
        // through the meta-object, so its header is not needed.
        QVERIFY(!window->activeFocusItem()->inherits("QQuickAbstractButton"));
    }

    // The tab bar is in the Tab order: a tab is reached by key, shows its ring, and Space opens it.
    void tabsReachedByTab()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        page.view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(page.view.get()));
        QQuickItem* tab = nullptr;
        QTRY_VERIFY((tab = accessible(page.root(), QAccessible::Button, u"Practice"_s)));
        // The lambda copies the pointer, so it has to be made after the tab has been found.
        const auto ring = [tab] {
            const auto rings = tab->findChildren<QQuickItem*>(u"focus-ring"_s);
            return !rings.isEmpty() && rings.first()->isVisible();
        };
        QVERIFY(!ring());
        // Where the tab stands in the order does not matter in this test. The limit of 20 presses
        // ends the loop if focus never gets there, and the check after it then fails.
        for (int presses = 0; presses < 20 && !tab->hasActiveFocus(); ++presses)
            QTest::keyClick(page.view.get(), Qt::Key_Tab);
        QVERIFY(tab->hasActiveFocus());
        QVERIFY(ring());
        QTest::keyClick(page.view.get(), Qt::Key_Space);
        QTRY_VERIFY(shows(page.root(), u"4 DUE"_s));
    }

    // The flashcard and quiz modes end on the shared panel: its title, its line, its figures,
    // and a way back that leads on to the next batch only where there is one.
    void flashcardsEndOnTheCompletePanel()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        QTRY_VERIFY(shows(page.root(), u"4 DUE"_s));
        QVERIFY(press(page.root(), u"Flashcards"_s));
        QVERIFY(pressSoon(page.root(), u"Start Review"_s));
        // Each round waits for its own counter and for the front of the card before pressing a
        // word, so a press cannot land on the card just rated. After the fourth rating the panel
        // appears in place of another counter.
        for (int card = 1; card <= 4; ++card) {
            QTRY_VERIFY(shows(page.root(), u"%1 / 4"_s.arg(card)));
            QTRY_VERIFY(shows(page.root(), u"Tap to reveal"_s));
            QVERIFY(std::ranges::any_of(QStringList{u"knife"_s, u"spoon"_s, u"plate"_s, u"cup"_s},
                [&page](const QString& word) { return press(page.root(), word); }));
            QVERIFY(pressSoon(page.root(), u"Know"_s));
        }
        QTRY_VERIFY(shows(page.root(), u"Batch Complete!"_s));
        QVERIFY(shows(page.root(), u"4 cards reviewed"_s));
        QVERIFY(!shows(page.root(), u"All done!"_s));
        QVERIFY(shows(page.root(), u"DUE NOW"_s));
        QVERIFY(accessible(page.root(), QAccessible::Button, u"Back"_s));
        page.shoot(u"flashcard-batch-complete"_s);

        // All four cards were rated "Know" and are due only in 36,500 days, so the next batch is
        // empty. The panel then offers the way back alone.
        QVERIFY(press(page.root(), u"Next Batch"_s));
        QTRY_VERIFY(shows(page.root(), u"All done!"_s));
        QVERIFY(shows(page.root(), u"No cards due for review right now."_s));
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"Next Batch"_s));
        page.shoot(u"flashcard-all-done"_s);
        QVERIFY(press(page.root(), u"Back"_s));
        QTRY_VERIFY(shows(page.root(), u"Active library: Kitchen"_s));
    }

    // Plays the quiz with right answers only, up to the end of the batch, then asks for a next
    // batch when every word has been learned.
    void quizEndsOnTheCompletePanel()
    {
        QTemporaryDir dir;
        MainPage page(dir.path());
        QVERIFY2(page.root(), qPrintable(page.error()));
        QVERIFY(pressSoon(page.root(), u"Practice"_s));
        QTRY_VERIFY(shows(page.root(), u"4 NEW"_s));
        QVERIFY(press(page.root(), u"Quick Quiz"_s));

        // Every question answered right until the batch is mastered.
        const QList<std::pair<QString, QString>> words{{u"knife"_s, u"нож"_s}, {u"spoon"_s, u"ложка"_s},
            {u"plate"_s, u"тарелка"_s}, {u"cup"_s, u"чашка"_s}};
        // Recognises the question by the English word on the screen and returns the button with
        // its translation. The result is null when no such button is enabled, as after an answer,
        // which the loop below uses to tell that the press was taken.
        const auto rightAnswer = [&page, &words]() -> QQuickItem* {
            for (const auto& [english, russian] : words) {
                QQuickItem* button = accessible(page.root(), QAccessible::Button, russian);
                if (shows(page.root(), english) && button && button->isEnabled())
                    return button;
            }
            return nullptr;
        };
        // Four words with two right answers each take 8 questions. The limit of 40 leaves ample
        // room and still ends the loop if the batch never completes.
        for (int asked = 0; asked < 40 && !shows(page.root(), u"Batch Complete!"_s); ++asked) {
            QTRY_VERIFY(rightAnswer() || shows(page.root(), u"Batch Complete!"_s));
            // The wait above also ends when the panel appears. In that case there is no button to
            // press, and the loop condition stops the next round.
            if (QQuickItem* button = rightAnswer()) {
                QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                    QAccessibleActionInterface::pressAction());
                // Waits until the answered option is disabled or gone, so that the next round does
                // not answer the same question twice.
                QTRY_VERIFY(!rightAnswer());
            }
        }
        QTRY_VERIFY(shows(page.root(), u"Batch Complete!"_s));
        QVERIFY(shows(page.root(), u"4 words learned in this batch"_s));
        for (const QString& label : {u"CORRECT"_s, u"WRONG"_s, u"LEARNED"_s, u"BEST STREAK"_s})
            QVERIFY2(shows(page.root(), label), qPrintable(label));
        QVERIFY(accessible(page.root(), QAccessible::Button, u"Back"_s));
        page.shoot(u"quiz-batch-complete"_s);

        // All four words were learned in the first batch, so none is left to ask and the closing
        // panel of the whole session appears.
        QVERIFY(press(page.root(), u"Next Batch"_s));
        QTRY_VERIFY(shows(page.root(), u"Quiz Complete!"_s));
        QVERIFY(shows(page.root(), u"Great job! You've learned all the words in this session."_s));
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"Next Batch"_s));
        QVERIFY(!accessible(page.root(), QAccessible::Button, u"Finish Review"_s));
        page.shoot(u"quiz-complete"_s);
        QVERIFY(press(page.root(), u"Back"_s));
        QTRY_VERIFY(shows(page.root(), u"Active library: Kitchen"_s));
    }
};

// QTEST_MAIN supplies main() with an application object and runs the slots. The moc output is
// included below because a class with Q_OBJECT defined in a .cpp file needs its generated code in
// the same translation unit.
QTEST_MAIN(TestPracticeScreens)
#include "tst_practicescreens.moc"
