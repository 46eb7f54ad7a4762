#!/usr/bin/env python3
"""Memory of the running app at four points: idle in the tray with only the word card, with
the main window shown, after opening a 100,000-word custom library in it, and 30 s after the
main window is closed again. Each as PSS (its change from idle), RSS and anonymous memory
from /proc/PID/smaps_rollup; with --breakdown, also PSS by mapping (heap, Qt libraries,
the store's map, shared images...) from /proc/PID/smaps.

    python3 bench/memory.py [--binary build/mirvo] [--breakdown] [--shots DIR] [--dump DIR]

Runs the real binary under Xvfb with IceWM in a temporary HOME: a first start makes the
store, the 100,000 words are written into it with sqlite3, and the second start is measured.
PSS splits pages shared with other processes (other Qt programs lower it): figures from an
otherwise idle machine are the ones to compare. Prints figures; it does not pass or fail."""

import argparse
import collections
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from desktop import Desktop, wait_for  # noqa: E402

TITLE = "Mirvo - Learn English Words"
LIBRARY_WORDS = 100_000
LIBRARY_NAME = "Bench 100k"


def rollup(pid):
    """smaps_rollup in MiB: {'Pss': ..., 'Rss': ..., 'Anonymous': ...}."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as source:
        for line in source:
            key, _, value = line.partition(":")
            if value.strip().endswith("kB"):
                fields[key] = int(value.split()[0]) / 1024
    return fields


def pss(pid):
    return rollup(pid).get("Pss", 0.0)


def category(path):
    if not path:
        return "anonymous (malloc arenas, script heap, stacks)"
    if path == "[heap]":
        return "[heap] (main malloc arena)"
    if path.startswith("[stack"):
        return "stacks"
    if path.startswith("["):
        return "kernel ([vdso], [vvar]...)"
    if path.endswith("mirvo.db"):
        return "the store's map (mirvo.db)"
    if "SYSV" in path or path.startswith("/memfd:") or path.startswith("/dev/shm"):
        return "shared images (X shm, memfd)"
    if path.startswith("/dev/dri") or "drm" in path:
        return "GPU device"
    if "/fonts/" in path or path.endswith((".ttf", ".otf", ".pfb", ".woff", ".woff2")):
        return "font files"
    if "/fontconfig/" in path or path.endswith(".cache-8") or path.endswith(".cache-7"):
        return "fontconfig caches"
    name = os.path.basename(path.replace(" (deleted)", ""))
    if re.match(r"libQt6", name):
        return "Qt libraries"
    if "/qt6/" in path:
        return "Qt plugins and QML modules"
    if name.startswith(("libicu",)):
        return "ICU"
    if name.startswith(("libLLVM", "libgallium", "swrast", "libGL", "libEGL", "libglapi", "libvulkan",
                        "kms_swrast", "dri")):
        return "GL (Mesa, LLVM)"
    if "/locale/" in path:
        return "locale"
    if ".so" in name:
        return "other shared libraries"
    return "the executable and other files"


def breakdown(pid):
    """PSS in MiB per category, and per single mapping name."""
    by_category = collections.Counter()
    by_name = collections.Counter()
    path = None
    header = re.compile(r"^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$")
    with open(f"/proc/{pid}/smaps") as source:
        for line in source:
            match = header.match(line)
            if match:
                path = match.group(2).strip()
                continue
            if line.startswith("Pss:"):
                kb = int(line.split()[1])
                by_category[category(path)] += kb / 1024
                by_name[path or "[anonymous]"] += kb / 1024
    return by_category, by_name


def print_breakdown(label, pid, top=12):
    by_category, by_name = breakdown(pid)
    print(f"  {label}: PSS by mapping")
    for name, mib in by_category.most_common():
        if mib >= 0.05:
            print(f"    {name:<48} {mib:7.1f} MiB")
    print(f"  {label}: the largest single mappings")
    for name, mib in by_name.most_common(top):
        print(f"    {os.path.basename(name) or name:<48} {mib:7.1f} MiB")


def seeded(store):
    try:
        with sqlite3.connect(f"file:{store}?mode=ro", uri=True) as db:
            return bool(db.execute("SELECT value FROM settings WHERE key = 'seed_version'").fetchone())
    except sqlite3.Error:
        return False


def add_library(store):
    with sqlite3.connect(store) as db:
        library = db.execute("INSERT INTO libraries (name, is_custom) VALUES (?, 1)", (LIBRARY_NAME,)).lastrowid
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                   " INSERT INTO words (library_id, word_en, word_ru) SELECT ?, 'word ' || i, 'слово ' || i FROM n",
                   (LIBRARY_WORDS, library))
    return library


class Run:
    def __init__(self, desktop, binary, home, extra=()):
        self.desktop = desktop
        env = desktop.env(HOME=home)
        env.pop("XDG_CONFIG_HOME", None)
        env.update(item.split("=", 1) for item in extra)
        self.log = open(os.path.join(home, "mirvo.log"), "w+")
        self.proc = subprocess.Popen([binary], env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def windows(self, *search):
        own = set(self.desktop.windows("--pid", str(self.proc.pid)))
        return [w for w in self.desktop.windows(*search) if w in own]

    def tray(self):
        for window in self.windows("--onlyvisible", "--name", ""):
            info = self.desktop.info(window)
            if info and info["mapped"] and info["width"] <= 48 and info["height"] <= 48:
                return info
        return None

    def main_window(self):
        found = self.windows("--onlyvisible", "--name", "^" + TITLE + "$")
        return found[0] if found else None

    def show_main(self):
        """The main window, shown by a primary click on the tray icon, and the seconds from
        the click until it was mapped (polled every 20 ms)."""
        tray = wait_for(self.tray, 15)
        if not tray:
            raise RuntimeError("no tray icon")
        x, y = tray["x"] + tray["width"] // 2, tray["y"] + tray["height"] // 2
        self.desktop.run("xdotool", "mousemove", str(x), str(y))
        clicked = time.monotonic()
        self.desktop.run("xdotool", "click", "1")
        window = wait_for(self.main_window, 10, interval=0.02)
        if not window:
            raise RuntimeError("the main window did not appear")
        return window, time.monotonic() - clicked

    def close_main(self, window):
        self.desktop.request_close(window)
        wait_for(lambda: self.main_window() is None, 5)

    def click(self, window, x, y):
        self.desktop.run("xdotool", "mousemove", "--window", str(window), str(int(x)), str(int(y)), "click", "1")

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.log.close()


def settle(pid, seconds, dump=None, name=""):
    """The rollup after `seconds`; a copy of smaps goes to the folder `dump` when given."""
    time.sleep(seconds)
    if dump:
        with open(f"/proc/{pid}/smaps") as source, open(os.path.join(dump, f"smaps-{name}"), "w") as out:
            out.write(source.read())
    return rollup(pid)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/mirvo")
    parser.add_argument("--breakdown", action="store_true", help="split the figures by mapping")
    parser.add_argument("--shots", help="a folder for screenshots of the main window's steps")
    parser.add_argument("--after-close", type=float, default=30, help="seconds after the close")
    parser.add_argument("--cycles", type=int, default=2, help="opens and closes of the main window after that")
    parser.add_argument("--idle-only", action="store_true", help="only the idle figure")
    parser.add_argument("--dump", help="a folder for copies of /proc/PID/smaps at each step")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the measured runs (to compare settings)")
    args = parser.parse_args()
    desktop = Desktop().start()
    home = tempfile.mkdtemp(prefix="mirvo-bench-")
    store = os.path.join(home, ".config", "com.mirvo.learn-english", "mirvo.db")
    try:
        first = Run(desktop, args.binary, home)  # makes and seeds the store
        wait_for(lambda: os.path.exists(store) and seeded(store), 30)
        time.sleep(2)
        first.stop()
        add_library(store)

        run = Run(desktop, args.binary, home, args.env)
        pid = run.proc.pid
        wait_for(run.tray, 15)
        figures = []
        figures.append(("idle in the tray, card only (10 s after start)", settle(pid, 10, args.dump, "1-idle")))
        if args.breakdown:
            print_breakdown("idle", pid)
        if args.idle_only:
            run.stop()
            print(f"idle in the tray, card only: PSS {figures[0][1]['Pss']:.1f} MiB,"
                  f" RSS {figures[0][1]['Rss']:.1f} MiB, anonymous {figures[0][1]['Anonymous']:.1f} MiB")
            return

        window, first_show = run.show_main()
        figures.append(("main window shown (5 s)", settle(pid, 5, args.dump, "2-shown")))
        # Tall enough for the custom card below the three rows of built-in ones.
        desktop.run("xdotool", "windowsize", str(window), "900", "1040")
        time.sleep(2)
        info = desktop.info(window)
        if args.shots:
            desktop.screenshot(os.path.join(args.shots, "memory-main.png"),
                               (info["x"], info["y"], info["width"], info["height"]))
        # "View" on the custom card, which spans the whole row.
        card = min(info["width"] - 48, 900)
        run.click(window, (info["width"] + card) // 2 - 32 - 81, 852)
        opened = settle(pid, 10, args.dump, "3-library")
        if args.shots:
            desktop.screenshot(os.path.join(args.shots, "memory-library.png"),
                               (info["x"], info["y"], info["width"], info["height"]))
        figures.append((f"{LIBRARY_WORDS:,}-word library opened (10 s)", opened))
        if args.breakdown:
            print_breakdown("library open", pid)

        run.close_main(window)
        closed = time.monotonic()
        trail = []
        while time.monotonic() - closed < args.after_close:
            time.sleep(1)
            trail.append((time.monotonic() - closed, pss(pid)))
        figures.append((f"{args.after_close:g} s after the main window closed", settle(pid, 0, args.dump, "4-closed")))
        if args.breakdown:
            print_breakdown("closed", pid)
        # Opened (the libraries list) and closed again: the footprint must not grow.
        shows = []
        for cycle in range(args.cycles):
            window, shown = run.show_main()
            shows.append(shown)
            time.sleep(3)
            run.close_main(window)
            figures.append((f"then shown and closed again, {cycle + 1}x (30 s)", settle(pid, 30)))
        run.stop()

        idle = figures[0][1]
        print("memory of the running app in MiB (change from idle): PSS, RSS, anonymous")
        for label, value in figures:
            print(f"  {label:<50}" + "".join(
                f" {value[key]:6.1f} ({value[key] - idle[key]:+6.1f})" for key in ("Pss", "Rss", "Anonymous")))
        marks = [trail[i] for i in range(len(trail)) if i in (0, 4, 9, 19) or i == len(trail) - 1]
        print("  PSS after the close: " + ", ".join(f"{t:.0f} s {v:.1f}" for t, v in marks))
        print(f"  tray click to the main window mapped: first {first_show * 1000:.0f} ms"
              + (f", again {min(shows) * 1000:.0f}-{max(shows) * 1000:.0f} ms" if shows else ""))
    finally:
        desktop.stop()


if __name__ == "__main__":
    main()
