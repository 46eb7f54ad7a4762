"""The installed package: /usr/bin/mirvo starts from the menu entry's command, shows its
tray icon, seeds its store and quits cleanly from the tray menu."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import test_startup  # noqa: E402
from desktop import wait_for  # noqa: E402
from test_startup import App, DesktopTest, seed_version  # noqa: E402


class InstalledTest(DesktopTest):
    def test_installed_program_starts_seeds_and_quits(self):
        binary = shutil.which("mirvo")
        self.assertEqual(binary, "/usr/bin/mirvo", "the package puts mirvo on the PATH")
        with open("/usr/share/applications/com.mirvo.learn-english.desktop") as entry:
            self.assertIn("Exec=mirvo\n", entry.read())
        self.assertTrue(os.path.exists("/usr/share/icons/hicolor/256x256/apps/com.mirvo.learn-english.png"))

        test_startup.BINARY = binary
        app = App(self.desktop)
        self.addCleanup(app.stop)
        self.assertTrue(wait_for(lambda: seed_version(app) == "6", 20), "store seeded:\n" + app.read_log())
        app.menu(["Up", "Return"])  # "Quit"
        self.assertEqual(app.proc.wait(10), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
