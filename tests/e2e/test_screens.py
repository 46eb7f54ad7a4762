"""The real mirvo binary driven by pointer clicks on its screens, checked against the
store file it writes."""

import os
import sqlite3
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop import wait_for  # noqa: E402
from test_startup import SHOTS, App, DesktopTest  # noqa: E402


class MainWindow:
    """Clicks at points of the main window's layout, which centres a column of at most
    900 px with 24 px margins and 32 px padding inside the content card."""

    def __init__(self, app):
        self.app = app
        self.desktop = app.desktop
        self.window = wait_for(app.main_window, 10)
        assert self.window, "the main window did not appear"
        self.width = self.desktop.info(self.window)["width"]
        card = min(self.width - 48, 900)
        self.inner_left = (self.width - card) // 2 + 32
        self.inner_width = card - 64

    def click(self, x, y):
        self.desktop.run("xdotool", "mousemove", "--window", str(self.window), str(int(x)), str(int(y)),
                         "click", "1")
        time.sleep(0.6)  # the view settles

    def type(self, text):
        self.desktop.run("xdotool", "type", "--window", str(self.window), "--delay", "40", text)
        time.sleep(0.4)

    def key(self, name):
        self.desktop.run("xdotool", "key", "--window", str(self.window), name)
        time.sleep(0.6)

    def shot(self, name):
        info = self.desktop.info(self.window)
        self.desktop.screenshot(os.path.join(SHOTS, name), (info["x"], info["y"], info["width"], info["height"]))


class PracticeTest(DesktopTest):
    def test_a_flashcard_rated_on_screen_is_stored(self):
        app = App(self.desktop)
        self.addCleanup(app.stop)
        app.click_tray(1)
        self.rate_a_flashcard(app)

    def test_the_page_built_again_after_a_close_works(self):
        """A closed main window drops its page; the next open builds it again on the same
        store, already made."""
        app = App(self.desktop)
        self.addCleanup(app.stop)
        app.click_tray(1)
        first = MainWindow(app)
        time.sleep(1.0)
        first.click(first.width / 2 - 66, 52)  # the "Practice" tab
        self.desktop.request_close(first.window)
        self.assertTrue(wait_for(lambda: app.main_window() is None, 5), "close hides the main window")
        time.sleep(1.5)  # the page is dropped
        app.click_tray(1)
        self.rate_a_flashcard(app)

    def test_a_card_rated_and_a_question_answered_by_key_are_stored(self):
        app = App(self.desktop)
        self.addCleanup(app.stop)
        app.click_tray(1)
        main = MainWindow(app)
        time.sleep(1.0)

        def reviewed():
            with sqlite3.connect(f"file:{os.path.join(app.store, 'mirvo.db')}?mode=ro", uri=True) as db:
                return db.execute("SELECT word_id, repetitions, interval FROM progress"
                                  " WHERE last_review IS NOT NULL ORDER BY last_review").fetchall()

        main.key("ctrl+2")  # the Practice tab
        main.key("Down")  # the first mode card: flashcards
        main.key("Return")
        main.key("Return")  # " Start Review"
        main.key("3")  # the front: no rating yet
        main.key("space")  # the card turns over
        main.shot("e2e-keys-flashcard.png")
        self.assertEqual(reviewed(), [], "a rating key on the front does nothing")
        main.key("3")  # "Know"
        rows = wait_for(reviewed, 5)
        self.assertEqual([row[1:] for row in rows or []], [(3, 36500)], "one card known")

        main.key("Escape")  # back to the selection
        main.key("Right")
        main.key("Return")  # the quiz
        main.key("1")  # the first choice
        rows = wait_for(lambda: (lambda found: found if len(found) == 2 else None)(reviewed()), 5)
        main.shot("e2e-keys-quiz.png")
        self.assertEqual(len(rows or []), 2, "the quiz answer is stored")
        self.assertNotEqual(rows[1][0], rows[0][0])
        self.assertIn(rows[1][1], (0, 1))  # wrong, or the first of two right answers

    def rate_a_flashcard(self, app):
        main = MainWindow(app)
        time.sleep(1.0)

        main.click(main.width / 2 - 66, 52)  # the "Practice" tab
        grid = min(main.inner_width, 800)
        main.click(main.inner_left + (grid - 16) / 4, 435)  # the "Flashcards" card
        main.click(main.width / 2, 375)  # " Start Review"
        main.click(main.width / 2, 294)  # the card turns over
        main.shot("e2e-flashcard-back.png")
        column = min(main.inner_width, 440)
        main.click(main.inner_left + (main.inner_width + column) / 2 - 57, 449)  # "Know"

        def rated():
            with sqlite3.connect(f"file:{os.path.join(app.store, 'mirvo.db')}?mode=ro", uri=True) as db:
                return db.execute("SELECT repetitions, interval, language, last_review IS NOT NULL,"
                                  " julianday(next_review) - julianday('now') FROM progress"
                                  " WHERE last_review IS NOT NULL").fetchall()

        rows = wait_for(rated, 5)
        main.shot("e2e-flashcard-next.png")
        self.assertEqual(len(rows or []), 1, "one card rated")
        repetitions, interval, language, _, days_ahead = rows[0]
        # "Know" makes a word known: three repetitions and the next look 36,500 days ahead.
        self.assertEqual((repetitions, interval, language), (3, 36500, "ru"))
        self.assertAlmostEqual(days_ahead, 36500, delta=1)


class LibrariesTest(DesktopTest):
    def test_a_library_made_and_filled_on_screen_is_stored(self):
        app = App(self.desktop)
        self.addCleanup(app.stop)
        app.click_tray(1)
        main = MainWindow(app)
        time.sleep(1.0)

        right = main.inner_left + main.inner_width
        main.click(right - 73, 152)  # "Create Library"
        main.click(main.inner_left + 200, 262)  # the name field
        main.type("Travel")
        main.key("Return")
        main.click(main.inner_left + 147, 270)  # English
        main.type("ticket")
        main.click(main.inner_left + 418, 254)  # the translation, above its error line
        main.type("bilet")
        main.shot("e2e-create-words.png")
        main.key("Return")

        def stored():
            with sqlite3.connect(f"file:{os.path.join(app.store, 'mirvo.db')}?mode=ro", uri=True) as db:
                return db.execute("SELECT l.is_custom, w.word_en, w.word_ru, w.transcription FROM words w"
                                  " JOIN libraries l ON l.id = w.library_id WHERE l.name = 'Travel'").fetchall()

        rows = wait_for(stored, 5)
        main.shot("e2e-create-added.png")
        self.assertEqual(rows, [(1, "ticket", "bilet", None)])


if __name__ == "__main__":
    unittest.main(verbosity=2)
