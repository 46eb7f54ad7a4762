"""The speak hotkey on the real binary: pressed while the Settings screen is shown it makes
the overlay ask for its word's speech; on any other screen it does nothing.

The speech request goes to a loopback proxy that refuses it, so nothing leaves the machine
and the overlay logs the failed request."""

import os
import socket
import sqlite3
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop import wait_for  # noqa: E402
from test_screens import MainWindow  # noqa: E402
from test_startup import App, DesktopTest  # noqa: E402

HOTKEY = "Ctrl+Alt+Shift+F8"
SPEECH_FAILED = "[speak] TTS failed"


class RefusingProxy:
    """Records the first line of every request and answers 403."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(8)
        self.port = self.server.getsockname()[1]
        self.requests = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.server.accept()
            except OSError:
                return
            with conn:
                conn.settimeout(5)
                data = b""
                try:
                    while b"\r\n\r\n" not in data:
                        chunk = conn.recv(4096)
                        if not chunk:
                            break
                        data += chunk
                    self.requests.append(data.split(b"\r\n", 1)[0].decode("latin-1"))
                    conn.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                except OSError:
                    pass

    def close(self):
        self.server.close()


class HotkeyTest(DesktopTest):
    def setUp(self):
        self.proxy = RefusingProxy()
        self.addCleanup(self.proxy.close)
        proxy = f"http://127.0.0.1:{self.proxy.port}"
        saved = {name: os.environ.get(name) for name in ("http_proxy", "https_proxy", "no_proxy")}
        os.environ.update(http_proxy=proxy, https_proxy=proxy, no_proxy="")
        self.addCleanup(lambda: [os.environ.pop(k, None) if v is None else os.environ.__setitem__(k, v)
                                 for k, v in saved.items()])

    def press_hotkey(self, keys="ctrl+alt+shift+F8"):
        self.desktop.run("xdotool", "key", "--clearmodifiers", keys)

    def spoken(self, app):
        return app.read_log().count(SPEECH_FAILED)

    def speech_requests(self):
        return [line for line in self.proxy.requests if "translate" in line]

    def start_with_hotkey(self, hotkey=HOTKEY):
        """A first run sets up the store; the second starts with the hotkey stored."""
        first = App(self.desktop)
        self.assertTrue(wait_for(first.overlay, 10), "overlay window created")
        time.sleep(2.0)
        first.stop()
        with sqlite3.connect(os.path.join(first.store, "mirvo.db")) as db:
            db.executemany("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)",
                           [("speak_hotkey", hotkey), ("overlay_auto_speak", "false"),
                            ("overlay_interval", "300000")])
        app = App(self.desktop, home=first.home)
        self.addCleanup(app.stop)
        self.assertTrue(wait_for(app.overlay, 10), "overlay window created")
        time.sleep(2.0)  # the overlay has its first word
        return app

    def test_hotkey_speaks_only_while_settings_is_shown(self):
        app = self.start_with_hotkey()
        self.press_hotkey()  # no Settings screen yet
        time.sleep(1.0)
        self.assertEqual(self.spoken(app), 0, app.read_log())
        self.assertEqual(self.speech_requests(), [])

        app.click_tray(1)
        main = MainWindow(app)
        time.sleep(1.0)
        main.click(main.width / 2 + SETTINGS_TAB_OFFSET, 52)  # the "Settings" tab
        time.sleep(1.0)
        main.shot("e2e-settings-hotkey.png")

        self.press_hotkey()
        self.assertTrue(wait_for(lambda: self.spoken(app) == 1, 10), app.read_log())
        self.assertEqual(len(self.speech_requests()), 1, self.proxy.requests)

        main.click(main.width / 2 - 66, 52)  # the "Practice" tab: the hotkey is released
        time.sleep(1.0)
        self.press_hotkey()
        time.sleep(1.5)
        self.assertEqual(self.spoken(app), 1, app.read_log())
        self.assertEqual(len(self.speech_requests()), 1)

    def test_a_media_key_is_a_hotkey(self):
        app = self.start_with_hotkey("MediaPlayPause")
        app.click_tray(1)
        main = MainWindow(app)
        time.sleep(1.0)
        main.click(main.width / 2 + SETTINGS_TAB_OFFSET, 52)  # the "Settings" tab
        time.sleep(1.0)
        self.press_hotkey("XF86AudioPlay")
        self.assertTrue(wait_for(lambda: self.spoken(app) == 1, 10), app.read_log())


SETTINGS_TAB_OFFSET = 172

if __name__ == "__main__":
    unittest.main(verbosity=2)
