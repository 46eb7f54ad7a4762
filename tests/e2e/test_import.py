"""`mirvo --import FILE [--library NAME]` against the real binary: the file goes to the
running Mirvo through its socket (or to one it starts), which stores it; the command
prints what happened. Checked against the store file."""

import json
import os
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import unittest
from contextlib import closing

sys.path.insert(0, os.path.dirname(__file__))
from desktop import wait_for  # noqa: E402
from test_startup import BINARY, App, DesktopTest  # noqa: E402


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


def words_of(app, library):
    with closing(sqlite3.connect(os.path.join(app.store, "mirvo.db"))) as db:
        return db.execute(
            "SELECT w.word_en, w.word_ru, w.transcription FROM words w JOIN libraries l ON l.id = w.library_id"
            " WHERE l.name = ? AND l.is_custom = 1 ORDER BY w.id", (library,)).fetchall()


def libraries_named(app, library):
    with closing(sqlite3.connect(os.path.join(app.store, "mirvo.db"))) as db:
        return db.execute("SELECT COUNT(*) FROM libraries WHERE name = ?", (library,)).fetchone()[0]


def store_ready(app):
    try:
        with closing(sqlite3.connect(os.path.join(app.store, "mirvo.db"))) as db:
            row = db.execute("SELECT value FROM settings WHERE key = 'seed_version'").fetchone()
            return row is not None
    except sqlite3.Error:
        return False


# A spreadsheet saved the Russian Windows way: code page 1251, semicolons, CRLF, a header,
# a quoted field with the separator inside, a repeat and a line without an English word.
SPREADSHEET = ("English;Russian;Transcription\r\n"
               "house;\"дом; здание\";\r\n"
               "apple;;\r\n"
               "House;дом;\r\n"
               ";пусто;\r\n"
               "zyxwords;слова;\r\n").encode("cp1251")


class ImportCommandTest(DesktopTest):
    def import_file(self, env, *args):
        return subprocess.run([BINARY, "--import", *args], env=env, capture_output=True, text=True, timeout=90)

    def test_import_into_the_running_mirvo(self):
        app = App(self.desktop)
        self.addCleanup(app.stop)
        self.assertTrue(wait_for(lambda: store_ready(app), 20), "the store is made")
        path = write(app.home, "Course words.csv", SPREADSHEET)

        result = self.import_file(app.env, path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "Imported 3 words into Course words (1 duplicates skipped, 1 lines refused)",
            "  line 5: empty English word: ;пусто;",
        ])
        self.assertEqual(words_of(app, "Course words"), [
            ("house", "дом; здание", "/haʊs/"),
            ("apple", "яблоко", "/ˈæpəl/"),  # from the built-in words
            ("zyxwords", "слова", None),
        ])
        self.assertIsNone(app.proc.poll(), "the running one goes on")

        # Again, by name: every word is there already, so nothing could be imported.
        again = self.import_file(app.env, path, "--library", "Course words")
        self.assertNotEqual(again.returncode, 0)
        self.assertIn("Imported 0 words into Course words (4 duplicates skipped, 1 lines refused)", again.stderr)
        self.assertIn("Nothing could be imported.", again.stderr)
        self.assertEqual(libraries_named(app, "Course words"), 1)

        # Files refused as a whole store nothing, not even the library.
        junk = write(app.home, "junk.bin", b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + bytes(range(256)))
        refused = self.import_file(app.env, junk, "--library", "Junk")
        self.assertEqual(refused.returncode, 1)
        self.assertIn("not a text file", refused.stderr)
        empty = self.import_file(app.env, write(app.home, "empty.txt", b""), "--library", "Junk")
        self.assertEqual(empty.returncode, 1)
        self.assertIn("empty", empty.stderr)
        missing = self.import_file(app.env, os.path.join(app.home, "nowhere.csv"))
        self.assertEqual(missing.returncode, 1)
        self.assertIn("no readable file", missing.stderr)
        self.assertEqual(libraries_named(app, "Junk"), 0)

        # A one-column list from a relative path, into a library named on the command line.
        write(app.home, "list.txt", "cat\ndog\nCat\n".encode())
        listed = subprocess.run([os.path.abspath(BINARY), "--import", "list.txt", "--library", "Pets"],
                                env=app.env, cwd=app.home, capture_output=True, text=True, timeout=90)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.splitlines()[0],
                         "Imported 2 words into Pets (1 duplicates skipped, 0 lines refused)")
        self.assertEqual([w[0] for w in words_of(app, "Pets")], ["cat", "dog"])

    def test_bad_messages_on_the_socket_are_refused(self):
        app = App(self.desktop)
        self.addCleanup(app.stop)
        self.assertTrue(wait_for(lambda: store_ready(app), 20))
        path = write(app.home, "words.csv", "cat;кошка\n".encode())

        def ask(line):
            with closing(socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)) as s:
                s.settimeout(10)
                s.connect(os.path.join(app.store, "mirvo.sock"))
                s.sendall(line)
                answer = b""
                while not answer.endswith(b"\n"):
                    chunk = s.recv(4096)
                    if not chunk:
                        break
                    answer += chunk
                return answer

        for line in [b"import {not json}\n",
                     b'import {"file": "words.csv", "library": "Bad"}\n',  # a relative path
                     b'import {"file": "%s", "library": "Bad", "extra": 1}\n' % path.encode(),
                     b'import {"file": "%s", "library": "Bad\\u0007"}\n' % path.encode(),
                     b'import {"file": "%s", "library": 7}\n' % path.encode()]:
            answer = ask(line)
            self.assertEqual(json.loads(answer)["exit"], 2, line)
            self.assertIn("refused", json.loads(answer)["text"])
        self.assertEqual(ask(b"something else\n"), b"", "anything else is closed without an answer")
        self.assertEqual(libraries_named(app, "Bad"), 0)

        # The same request, well formed, is carried out.
        good = json.loads(ask(b'import {"file": "%s", "library": "Good"}\n' % path.encode()))
        self.assertEqual(good["exit"], 0, good)
        self.assertEqual(words_of(app, "Good"), [("cat", "кошка", "/kæt/")])
        self.assertIsNone(app.proc.poll())

    def test_import_starts_mirvo_when_none_runs(self):
        home = tempfile.mkdtemp(prefix="mirvo-home-")
        env = self.desktop.env(HOME=home)
        env.pop("XDG_CONFIG_HOME", None)
        store = os.path.join(home, ".config", "com.mirvo.learn-english")
        path = write(home, "words.txt", "apple\tяблоко\nhouse\tдом\n".encode("utf-16"))

        result = self.import_file(env, path)

        def started_pid():
            try:
                with open(os.path.join(store, "mirvo.lock")) as f:
                    return int(f.readline())
            except (OSError, ValueError):
                return None

        pid = wait_for(started_pid, 10)
        if pid:
            self.addCleanup(lambda: os.kill(pid, signal.SIGKILL) if os.path.exists(f"/proc/{pid}") else None)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(),
                         ["Imported 2 words into words (0 duplicates skipped, 0 lines refused)"])
        self.assertTrue(pid and os.path.exists(f"/proc/{pid}"), "the started Mirvo goes on running")
        app = type("Started", (), {"store": store})
        self.assertEqual(words_of(app, "words"), [("apple", "яблоко", "/ˈæpəl/"), ("house", "дом", "/haʊs/")])


if __name__ == "__main__":
    unittest.main(verbosity=2)
