"""Pronunciation on the real binary with the online service out of reach: "Test
pronunciation" is heard, first through the fallback to the system voice, then with the
system voice chosen in Settings, which sends no request at all.

Sound goes to a private PulseAudio server with a null sink; its monitor is recorded with
parec and measured with sox. The speech request goes to a loopback proxy that refuses it."""

import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from desktop import wait_for  # noqa: E402
from test_hotkey import SETTINGS_TAB_OFFSET, RefusingProxy  # noqa: E402
from test_screens import MainWindow  # noqa: E402
from test_startup import App, DesktopTest  # noqa: E402

SINK = "mirvo_null"
RATE = 16000
# A null sink's monitor of nothing playing is exact zeros; a spoken word is far above this.
HEARD_RMS = 0.005


class SoundServer:
    """PulseAudio with one null sink in a private runtime folder."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="mirvo-pulse-")
        os.chmod(self.dir, 0o700)
        self.socket = os.path.join(self.dir, "native")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, HOME=self.dir)
        env.pop("PULSE_SERVER", None)
        self.log = open(os.path.join(self.dir, "pulse.log"), "w+")
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             f"--load=module-null-sink sink_name={SINK}",
             f"--load=module-native-protocol-unix auth-anonymous=1 socket={self.socket}"],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        if not wait_for(lambda: os.path.exists(self.socket), 10):
            self.stop()
            raise AssertionError("PulseAudio did not start")

    def env(self):
        return {"XDG_RUNTIME_DIR": self.dir, "PULSE_SERVER": "unix:" + self.socket, "PULSE_SINK": SINK}

    def record(self, seconds, during=None):
        """The sink's output for `seconds`, with `during()` called once recording runs."""
        parec = subprocess.Popen(
            ["parec", "-d", SINK + ".monitor", "--raw", "--format=s16le", f"--rate={RATE}", "--channels=1",
             "--latency-msec=20"],
            env=dict(os.environ, **self.env()), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        chunks = []
        reader = threading.Thread(target=lambda: chunks.extend(iter(lambda: parec.stdout.read1(4096), b"")))
        reader.start()
        try:
            wait_for(lambda: chunks, 5, 0.02)  # connected and streaming
            if during:
                during()
            time.sleep(seconds)
        finally:
            parec.terminate()
            parec.wait(5)
            reader.join(5)
            parec.stdout.close()
        path = os.path.join(self.dir, "take.raw")
        with open(path, "wb") as out:
            out.write(b"".join(chunks))
        assert os.path.getsize(path) > RATE, "parec recorded less than half a second"
        return rms(path)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def rms(raw):
    result = subprocess.run(["sox", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16", "-c", "1",
                             raw, "-n", "stat"], capture_output=True, text=True, timeout=30)
    found = re.search(r"RMS\s+amplitude:\s+([0-9.eE+-]+)", result.stderr)
    assert found, result.stderr
    return float(found.group(1))


class SpeechTest(DesktopTest):
    def setUp(self):
        self.sound = SoundServer()
        self.addCleanup(self.sound.stop)
        self.proxy = RefusingProxy()
        self.addCleanup(self.proxy.close)

    def speech_requests(self):
        return [line for line in self.proxy.requests if "translate" in line]

    def test_test_pronunciation_is_heard_without_the_online_service(self):
        proxy = f"http://127.0.0.1:{self.proxy.port}"
        app = App(self.desktop, env=dict(self.sound.env(), http_proxy=proxy, https_proxy=proxy, no_proxy=""))
        self.addCleanup(app.stop)
        app.click_tray(1)
        main = MainWindow(app)
        time.sleep(1.0)
        main.click(main.width / 2 + SETTINGS_TAB_OFFSET, 52)  # the "Settings" tab
        # A window tall enough to show the whole pronunciation card with the page scrolled to
        # its end: how far one wheel step moves does not matter then.
        self.desktop.run("xdotool", "windowsize", str(main.window), str(main.width), "1000")
        height = wait_for(lambda: self.desktop.info(main.window)["height"] >= 1000 and
                          self.desktop.info(main.window)["height"], 5)
        self.assertTrue(height, "the main window grows")
        for _ in range(40):  # to the end of the page
            self.desktop.run("xdotool", "mousemove", "--window", str(main.window), str(main.width // 2), "400",
                             "click", "5")
            time.sleep(0.05)
        time.sleep(1.0)
        main.shot("e2e-speech-settings.png")
        test_button = (main.width / 2, height - 572)  # " Test pronunciation", 572 px above the end
        system_pill = (main.inner_left + main.inner_width - 51, height - 712)  # "System voice"

        silence = self.sound.record(1.0)
        self.assertLess(silence, HEARD_RMS / 5, "the sink is quiet before anything is spoken")

        # Online (the default): the refused request falls back to the system voice.
        heard = self.sound.record(2.5, lambda: main.click(*test_button))
        self.assertGreater(heard, HEARD_RMS, app.read_log())
        self.assertEqual(len(self.speech_requests()), 1, self.proxy.requests)
        self.assertIn("[speak] TTS failed", app.read_log())

        # The system voice chosen: heard again, and nothing asked of the online service.
        main.click(*system_pill)

        def stored():
            with sqlite3.connect(f"file:{os.path.join(app.store, 'mirvo.db')}?mode=ro", uri=True) as db:
                row = db.execute("SELECT value FROM settings WHERE key = 'speech_voice'").fetchone()
                return row and row[0] == "system"

        self.assertTrue(wait_for(stored, 5), "System voice is stored")
        main.shot("e2e-speech-system.png")
        heard = self.sound.record(2.5, lambda: main.click(*test_button))
        self.assertGreater(heard, HEARD_RMS, app.read_log())
        self.assertEqual(len(self.speech_requests()), 1, self.proxy.requests)


if __name__ == "__main__":
    unittest.main(verbosity=2)
