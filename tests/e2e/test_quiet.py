"""The word card keeps quiet: it steps aside while a full-screen window is in front and
comes back when that window leaves full screen or the front; a pause from the tray holds,
also over a restart, until "Resume"."""

import os
import sqlite3
import subprocess
import sys
import time
import unittest
from contextlib import closing

sys.path.insert(0, os.path.dirname(__file__))
from desktop import wait_for  # noqa: E402
from test_startup import App, DesktopTest  # noqa: E402

# The tray menu from the bottom: Quit, Resume, Pause until tomorrow, Pause for 1 hour.
RESUME = ["Up", "Up", "Return"]
PAUSE_AN_HOUR = ["Up", "Up", "Up", "Up", "Return"]


class QuietTest(DesktopTest):
    def start(self, home=None):
        app = App(self.desktop, home=home, env={"QT_LOGGING_RULES": "mirvo.overlay.debug=true"})
        self.addCleanup(app.stop)
        return app

    def other_window(self, name, geometry):
        proc = subprocess.Popen(["xev", "-geometry", geometry, "-name", name, "-event", "button"],
                                env=self.desktop.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(proc.kill)
        found = wait_for(lambda: self.desktop.windows("--onlyvisible", "--name", "^" + name + "$"), 5)
        self.assertTrue(found, name + " window shown")
        return found[0]

    def wmctrl(self, *args):
        self.desktop.run("wmctrl", *args)

    def activate(self, window):
        def active():
            self.wmctrl("-i", "-a", str(window))
            return str(hex(window)) in self.desktop.run("xprop", "-root", "_NET_ACTIVE_WINDOW")
        self.assertTrue(wait_for(active, 5), "the window manager gives the window the front")

    def card_shown(self, app, overlay):
        return (self.desktop.info(overlay) or {}).get("mapped")

    def test_full_screen_window_in_front(self):
        app = self.start()
        overlay = wait_for(app.overlay, 5)
        self.assertTrue(wait_for(lambda: self.card_shown(app, overlay), 10), "the card shows at start")
        player = self.other_window("Player", "400x300+100+100")
        other = self.other_window("Notes", "300x200+600+400")

        self.activate(player)
        self.wmctrl("-i", "-r", str(player), "-b", "add,fullscreen")
        self.assertTrue(wait_for(lambda: not self.card_shown(app, overlay), 5),
                        "hidden while a full-screen window is in front")
        time.sleep(1)
        self.assertFalse(self.card_shown(app, overlay), "and stays hidden")

        # Leaving full screen: back within 2 s.
        self.wmctrl("-i", "-r", str(player), "-b", "remove,fullscreen")
        start = time.monotonic()
        self.assertTrue(wait_for(lambda: self.card_shown(app, overlay), 5), "back after full screen")
        self.assertLess(time.monotonic() - start, 2.0)

        # Full screen again, then another window takes the front: back again.
        self.wmctrl("-i", "-r", str(player), "-b", "add,fullscreen")
        self.assertTrue(wait_for(lambda: not self.card_shown(app, overlay), 5), "hidden again")
        time.sleep(0.5)  # the window manager settles the full-screen window first
        self.activate(other)
        start = time.monotonic()
        self.assertTrue(wait_for(lambda: self.card_shown(app, overlay), 5), "back when the window loses the front; log:\n" + app.read_log())
        self.assertLess(time.monotonic() - start, 2.0)

    def test_tray_pause_holds_over_a_restart(self):
        app = self.start()
        overlay = wait_for(app.overlay, 5)
        self.assertTrue(wait_for(lambda: self.card_shown(app, overlay), 10), "the card shows at start")

        app.menu(PAUSE_AN_HOUR)
        self.assertTrue(wait_for(lambda: not self.card_shown(app, overlay), 5), "a pause hides the card")
        store = os.path.join(app.store, "mirvo.db")

        def paused_until():
            with closing(sqlite3.connect(store)) as db:
                row = db.execute("SELECT value FROM settings WHERE key = 'overlay_paused_until'").fetchone()
            return row[0] if row else ""

        self.assertTrue(wait_for(paused_until, 5), "the pause is stored")

        home = app.home
        app.stop()
        app = self.start(home)
        overlay = wait_for(app.overlay, 5)
        self.assertTrue(overlay, "overlay window created")
        time.sleep(3)
        self.assertFalse(self.card_shown(app, overlay), "the pause holds after a restart")

        app.menu(RESUME)
        self.assertTrue(wait_for(lambda: self.card_shown(app, overlay), 5), "Resume shows the card")
        self.assertEqual(paused_until(), "")


if __name__ == "__main__":
    unittest.main()
