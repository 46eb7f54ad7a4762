"""The real mirvo binary on a throwaway desktop: windows, tray, overlay placement,
click-through, closing and quitting."""

import os
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
from contextlib import closing

sys.path.insert(0, os.path.dirname(__file__))
from desktop import Desktop, wait_for  # noqa: E402

BINARY = os.environ.get("MIRVO_BINARY", "build/mirvo")
SHOTS = os.environ.get("MIRVO_E2E_SHOTS", tempfile.gettempdir())
TITLE = "Mirvo - Learn English Words"


class App:
    """One run of the binary with its own HOME and store folder."""

    def __init__(self, desktop, settings=None, tray=True, store_bytes=None, home=None, env=None):
        """settings: rows of a settings table to start with; store_bytes: the store file's
        bytes to start with; home: the HOME of an earlier run to start in again."""
        self.desktop = desktop
        self.home = home or tempfile.mkdtemp(prefix="mirvo-home-")
        self.store = os.path.join(self.home, ".config", "com.mirvo.learn-english")
        if settings is not None or store_bytes is not None:
            os.makedirs(self.store)
        if store_bytes is not None:
            with open(os.path.join(self.store, "mirvo.db"), "wb") as f:
                f.write(store_bytes)
        if settings is not None:
            with sqlite3.connect(os.path.join(self.store, "mirvo.db")) as db:
                db.execute("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)")
                db.executemany("INSERT INTO settings VALUES (?, ?)", settings.items())
        self.log = open(os.path.join(self.home, "mirvo.log"), "w+")
        self.env = desktop.env(HOME=self.home)
        self.env.pop("XDG_CONFIG_HOME", None)
        self.env.update(env or {})
        self.proc = subprocess.Popen([BINARY], env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        self.tray = wait_for(self.find_tray, 15) if tray else None
        if tray and not self.tray:
            raise AssertionError("no tray icon appeared; log:\n" + self.read_log())

    def read_log(self):
        self.log.seek(0)
        return self.log.read()

    def own_windows(self):
        return self.desktop.windows("--pid", str(self.proc.pid))

    def find_tray(self):
        for window in self.own_windows():
            info = self.desktop.info(window)
            if info and info["mapped"] and info["width"] <= 48 and info["height"] <= 48:
                return window
        return None

    def overlay(self):
        for window in self.own_windows():
            info = self.desktop.info(window)
            if info and info["override_redirect"] and info["width"] > 48:
                return window
        return None

    def main_window(self, visible=True):
        args = ["--onlyvisible"] if visible else []
        found = [w for w in self.desktop.windows(*args, "--name", "^" + TITLE + "$")
                 if w in self.own_windows()]
        return found[0] if found else None

    def tray_center(self):
        info = self.desktop.info(self.tray)
        return info["x"] + info["width"] // 2, info["y"] + info["height"] // 2

    def click_tray(self, button):
        x, y = self.tray_center()
        self.desktop.run("xdotool", "mousemove", str(x), str(y), "click", str(button))

    def menu(self, keys, shot=None):
        """Opens the tray menu with a secondary click and picks an item by keyboard."""
        before = set(self.own_windows())
        self.click_tray(3)
        popup = wait_for(lambda: [w for w in self.own_windows() if w not in before
                                  and (self.desktop.info(w) or {}).get("mapped")], 5)
        assert popup, "the tray menu did not open"
        time.sleep(0.3)
        if shot:
            info = self.desktop.info(popup[0])
            self.desktop.screenshot(shot, (info["x"] - 20, info["y"] - 20,
                                           info["width"] + 40, info["height"] + 40))
        self.desktop.run("xdotool", "key", *keys)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(5)
        self.log.close()


class DesktopTest(unittest.TestCase):
    """Tests sharing one throwaway desktop."""

    window_manager = True

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(window_manager=cls.window_manager).start()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()


class StartupTest(DesktopTest):
    def start(self, settings=None):
        app = App(self.desktop, settings)
        self.addCleanup(app.stop)
        return app

    def test_first_start_tray_overlay_and_quit(self):
        app = self.start()
        d = self.desktop
        self.assertIsNone(app.main_window(), "the main window stays hidden at start")
        overlay = wait_for(app.overlay, 5)
        self.assertTrue(overlay, "overlay window created")
        self.assertTrue(wait_for(lambda: d.info(overlay)["mapped"], 10), "the word card asks to be shown")
        self.assertTrue(os.path.exists(os.path.join(app.store, "mirvo.db")), "store file opened")

        # A window of another program right under the overlay's corner, to take clicks.
        probe_log = open(os.path.join(app.home, "probe.log"), "w+")
        probe = subprocess.Popen(["xev", "-geometry", "500x400+1400+0", "-event", "button"],
                                 env=d.env(), stdout=probe_log, stderr=subprocess.DEVNULL)
        self.addCleanup(probe.kill)
        self.assertTrue(wait_for(lambda: d.windows("--onlyvisible", "--name", "Event Tester"), 5))
        time.sleep(0.5)

        app.menu(["Down", "Down", "Return"], shot=os.path.join(SHOTS, "tray-menu.png"))
        self.assertTrue(wait_for(lambda: not d.info(overlay)["mapped"], 5), "Toggle Overlay hides it")
        app.menu(["Down", "Down", "Return"])
        self.assertTrue(wait_for(lambda: d.info(overlay)["mapped"], 5), "and shows it again")
        geometry = d.info(overlay)
        self.assertEqual((geometry["x"], geometry["y"], geometry["width"], geometry["height"]),
                         (1920 - 200 - 20, 20, 200, 200), "the stored defaults, as on every later start")
        time.sleep(0.5)
        d.screenshot(os.path.join(SHOTS, "overlay-top-right.png"), (1400, 0, 520, 300))

        # Click-through: the click lands in the window beneath.
        d.run("xdotool", "mousemove", "1780", "80", "click", "1")
        self.assertTrue(wait_for(lambda: "ButtonPress" in open(probe_log.name).read(), 5),
                        "a click on the overlay reaches the window below")

        app.menu(["Down", "Down", "Return"])
        self.assertTrue(wait_for(lambda: not d.info(overlay)["mapped"], 5), "Toggle Overlay hides it")

        # Primary click: the main window appears with focus, no menu.
        app.click_tray(1)
        main = wait_for(app.main_window, 5)
        self.assertTrue(main, "primary click shows the main window")
        self.assertTrue(wait_for(lambda: d.run("xdotool", "getactivewindow", "getwindowname",
                                               check=False) == TITLE, 5), "and focuses it")
        time.sleep(0.5)
        d.screenshot(os.path.join(SHOTS, "main-window.png"))

        # Closing only hides it; the process and the tray stay.
        d.run("wmctrl", "-c", TITLE)
        self.assertTrue(wait_for(lambda: app.main_window() is None, 5), "close hides the main window")
        time.sleep(0.5)
        self.assertIsNone(app.proc.poll(), "still running after close")
        self.assertTrue(app.find_tray(), "tray icon still there")

        # "Open Mirvo" brings it back.
        app.menu(["Down", "Return"])
        self.assertTrue(wait_for(app.main_window, 5), "Open Mirvo shows the main window")

        # "Quit" (the last item) ends the process with exit code 0.
        app.menu(["Up", "Return"])
        self.assertEqual(app.proc.wait(10), 0)

    def test_first_start_card_once_the_store_is_ready(self):
        app = App(self.desktop, env={"QT_LOGGING_RULES": "mirvo.startup.info=true;mirvo.overlay.debug=true"})
        self.addCleanup(app.stop)
        d = self.desktop
        overlay = wait_for(app.overlay, 5)
        self.assertTrue(wait_for(lambda: seed_version(app) == "6", 20), "the main page seeds the store")
        # Well before the card's first change (10 s): the card waits for the store, not a tick.
        self.assertTrue(wait_for(lambda: d.info(overlay)["mapped"], 5), "the card shows once the store is ready")
        geometry = d.info(overlay)
        self.assertEqual((geometry["x"], geometry["y"], geometry["width"], geometry["height"]),
                         (1920 - 200 - 20, 20, 200, 200))
        card = wait_for(lambda: re.search(r"first card at (-?\d+)", app.read_log()), 5)
        self.assertTrue(card, app.read_log())
        self.assertTrue(0 < int(card.group(1)) < 120000, "milliseconds since the process started")
        self.assertNotIn("no such table", app.read_log())
        time.sleep(0.6)  # the fade-in
        d.screenshot(os.path.join(SHOTS, "overlay-first-start.png"), (1920 - 260, 0, 260, 260))

    def test_stored_overlay_size_and_position(self):
        app = self.start({"overlay_width": "300", "overlay_height": "150",
                          "overlay_position": "bottom-left", "overlay_enabled": "false"})
        overlay = wait_for(app.overlay, 5)
        app.menu(["Down", "Down", "Return"])
        d = self.desktop
        self.assertTrue(wait_for(lambda: d.info(overlay)["mapped"], 5),
                        "the tray shows the overlay whatever overlay_enabled says")
        geometry = d.info(overlay)
        self.assertEqual((geometry["x"], geometry["y"], geometry["width"], geometry["height"]),
                         (20, 1080 - 150 - 60, 300, 150))

    def test_bad_stored_values_fall_back(self):
        app = self.start({"overlay_width": "", "overlay_height": "90", "overlay_position": "Top-Left"})
        overlay = wait_for(app.overlay, 5)
        d = self.desktop
        self.assertTrue(wait_for(lambda: d.info(overlay)["mapped"], 10), "shown by the card at start")
        geometry = d.info(overlay)
        self.assertEqual((geometry["x"], geometry["y"], geometry["width"], geometry["height"]),
                         (1920 - 240 - 20, 20, 240, 90))


class NoTrayTest(DesktopTest):
    """Some desktops have no tray at all: the main window shows at start, closing quits."""

    window_manager = False

    def test_main_window_instead_of_a_tray(self):
        app = App(self.desktop, tray=False)
        self.addCleanup(app.stop)
        main = wait_for(app.main_window, 10)
        self.assertTrue(main, "the main window shows at start")
        self.assertIsNone(app.find_tray())
        self.desktop.request_close(main)
        self.assertEqual(app.proc.wait(10), 0, "closing it quits")


class StoreTest(DesktopTest):
    def test_first_start_seeds_the_store(self):
        app = App(self.desktop)
        self.addCleanup(app.stop)
        path = os.path.join(app.store, "mirvo.db")

        def seeded():
            try:
                with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
                    return db.execute("SELECT value FROM settings WHERE key = 'seed_version'").fetchone()
            except sqlite3.Error:
                return None

        self.assertEqual(wait_for(seeded, 20), ("6",))
        with sqlite3.connect(path) as db:
            self.assertEqual(db.execute("SELECT COUNT(*) FROM words").fetchone(), (4400,))
            firsts = db.execute("SELECT l.level, w.word_en, w.word_ru, w.transcription FROM words w"
                                " JOIN libraries l ON l.id = w.library_id"
                                " WHERE w.id IN (SELECT MIN(id) FROM words GROUP BY library_id)"
                                " ORDER BY l.id").fetchall()
        self.assertEqual(firsts, [
            ("A1", "I", "я", "/aɪ/"), ("A2", "airport", "аэропорт", "/ˈɛrˌpɔːrt/"),
            ("B1", "agree", "соглашаться", "/əˈɡriː/"), ("B2", "investment", "инвестиция", "/ɪnˈvɛstmənt/"),
            ("C1", "analyze", "анализировать", "/ˈæn.əl.aɪz/"), ("C2", "ephemeral", "эфемерный", "/ɪˈfɛmərəl/")])

    def test_store_that_is_not_a_database(self):
        junk = b"my notes, not a database\n" * 300
        app = App(self.desktop, store_bytes=junk)  # starts into the tray anyway
        self.addCleanup(app.stop)
        path = os.path.join(app.store, "mirvo.db")
        app.click_tray(1)
        main = wait_for(app.main_window, 5)
        self.assertTrue(main)
        time.sleep(1)
        info = self.desktop.info(main)
        self.desktop.screenshot(os.path.join(SHOTS, "database-error.png"),
                                (info["x"], info["y"], info["width"], info["height"]))
        with open(path, "rb") as f:
            self.assertEqual(f.read(), junk, "the file is never overwritten")


class InstanceTest(DesktopTest):
    """One running Mirvo per user."""

    def test_second_start_shows_the_running_one(self):
        app = App(self.desktop)
        self.addCleanup(app.stop)
        self.assertIsNone(app.main_window())
        second = subprocess.run([BINARY], env=app.env, capture_output=True, text=True, timeout=30)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertTrue(wait_for(app.main_window, 5), "the running one shows its main window")
        self.assertIsNone(app.proc.poll(), "the running one goes on")

    def test_lock_of_a_killed_process_is_taken_over(self):
        first = App(self.desktop)
        first.stop()  # SIGKILL: the lock file and the socket stay behind
        self.assertTrue(os.path.exists(os.path.join(first.store, "mirvo.lock")))
        again = App(self.desktop, home=first.home)
        self.addCleanup(again.stop)
        self.assertIsNone(again.proc.poll(), "a new start runs")
        second = subprocess.run([BINARY], env=again.env, capture_output=True, text=True, timeout=30)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertTrue(wait_for(again.main_window, 5))


class QuitSignalTest(DesktopTest):
    """A logout, a shutdown, a kill or Ctrl+C in a terminal quits as the tray's Quit does."""

    def test_signals_quit_cleanly(self):
        quit_signals = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
        # A signal ignored here (a background job) would stay ignored in mirvo, as it should.
        for number in quit_signals:
            if signal.getsignal(number) == signal.SIG_IGN:
                signal.signal(number, signal.SIG_DFL)
                self.addCleanup(signal.signal, number, signal.SIG_IGN)
        for number in quit_signals:
            with self.subTest(signal=number.name):
                app = App(self.desktop)
                try:
                    self.assertTrue(wait_for(lambda: seed_version(app) == "6", 20), "the store is written")
                    leftovers = [os.path.join(app.store, name) for name in ("mirvo.lock", "mirvo.sock")]
                    self.assertTrue(all(os.path.exists(path) for path in leftovers))
                    wal = os.path.join(app.store, "mirvo.db-wal")
                    self.assertGreater(os.path.getsize(wal), 0, "the log is in use")
                    app.proc.send_signal(number)
                    self.assertEqual(app.proc.wait(15), 0, app.read_log())
                    for path in leftovers:
                        self.assertFalse(os.path.exists(path), path)
                    self.assertFalse(os.path.exists(wal) and os.path.getsize(wal) > 0,
                                     "the log is folded into the file")
                    with sqlite3.connect(os.path.join(app.store, "mirvo.db")) as db:
                        self.assertEqual(db.execute("PRAGMA integrity_check").fetchone(), ("ok",))
                        self.assertEqual(db.execute("SELECT COUNT(*) FROM words").fetchone(), (4400,))
                finally:
                    app.stop()


class OverlayCardTest(DesktopTest):
    """The word card in the learner's language, partly over another program's window."""

    def test_card_in_several_scripts_and_themes(self):
        d = self.desktop
        beneath = subprocess.Popen(["xev", "-geometry", "400x300+1400+110"], env=d.env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(beneath.kill)
        for language, theme in [("ja", "dark"), ("ar", "glass"), ("zh", "blue"), ("ko", "yellow")]:
            with self.subTest(language=language):
                app = App(d, {"target_language": language, "overlay_theme": theme,
                              "overlay_width": "300", "overlay_height": "150", "overlay_interval": "5000"})
                try:
                    overlay = wait_for(app.overlay, 5)
                    self.assertTrue(wait_for(lambda: d.info(overlay)["mapped"], 10))
                    # The card draws its first word as soon as the store is seeded.
                    self.assertTrue(wait_for(lambda: seed_version(app) == "6", 20))
                    time.sleep(1.5)
                    d.screenshot(os.path.join(SHOTS, f"overlay-{language}-{theme}.png"),
                                 (1920 - 300 - 60, 0, 360, 240))
                finally:
                    app.stop()


def seed_version(app):
    # Closed at once: a connection left to the garbage collector keeps mirvo's quit from
    # folding the log into the file.
    uri = f"file:{os.path.join(app.store, 'mirvo.db')}?mode=ro"
    try:
        with closing(sqlite3.connect(uri, uri=True)) as db:
            row = db.execute("SELECT value FROM settings WHERE key = 'seed_version'").fetchone()
            return row[0] if row else None
    except sqlite3.Error:
        return None


if __name__ == "__main__":
    unittest.main(verbosity=2)
