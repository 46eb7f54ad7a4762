#!/usr/bin/env python3
"""Idle cost of the running app in the tray: how often its threads wake while only the
word card runs, and how its memory moves while the card changes every second.

    python3 bench/idle.py [--binary build/mirvo] [--wake-seconds 60] [--creep-minutes 10]

Wake-ups are voluntary context switches read from /proc/PID/task/*/status, for the GUI
thread and for all threads, over a minute at the default 10 s interval (main window never
shown). Memory is PSS and anonymous memory from /proc/PID/smaps_rollup, sampled every 15 s over the creep run at a
1 s interval after a minute of warm-up; the slope is a least-squares line. Prints figures; it
does not pass or fail."""

import argparse
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from desktop import Desktop, wait_for  # noqa: E402


def switches(pid):
    """Voluntary context switches per thread name: {tid: (name, count)}."""
    result = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                fields = dict(line.split(":", 1) for line in status if ":" in line)
            result[int(tid)] = (fields["Name"].strip(), int(fields["voluntary_ctxt_switches"]))
        except (OSError, KeyError, ValueError):
            pass
    return result


def memory_mb(pid):
    """PSS, and the anonymous memory (heaps, the script heap, stacks: what the process
    itself allocated, not moved by other programs mapping the same files)."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            key, _, value = line.partition(":")
            if value.strip().endswith("kB"):
                fields[key] = int(value.split()[0])
    return fields.get("Pss", 0) / 1024, fields.get("Anonymous", 0) / 1024


def cpu_seconds(pid):
    """User and system time of all the process's threads."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def slope(points):
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    return sum((x - mx) * (y - my) for x, y in points) / sxx if sxx else float("nan")


def start(desktop, binary, home, interval=None):
    store = os.path.join(home, ".config", "com.mirvo.learn-english", "mirvo.db")
    if interval is not None:
        with sqlite3.connect(store) as db:
            db.execute("UPDATE settings SET value = ? WHERE key = 'overlay_interval'", (str(interval),))
    env = desktop.env(HOME=home)
    env.pop("XDG_CONFIG_HOME", None)
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return proc, store


def stop(proc):
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/mirvo")
    parser.add_argument("--wake-seconds", type=float, default=60)
    parser.add_argument("--creep-minutes", type=float, default=10)
    args = parser.parse_args()
    desktop = Desktop().start()
    home = tempfile.mkdtemp(prefix="mirvo-bench-")
    try:
        # A first start makes and seeds the store.
        proc, store = start(desktop, args.binary, home)
        wait_for(lambda: os.path.exists(store) and seeded(store), 30)
        time.sleep(2)
        stop(proc)

        proc, _ = start(desktop, args.binary, home, interval=10000)
        time.sleep(5)  # start-up done, first card shown
        before = switches(proc.pid)
        # The GUI thread's count every quarter second: quiet quarters have no wake-up at all.
        quarters, last = [], before.get(proc.pid, ("", 0))[1]
        ends = time.monotonic() + args.wake_seconds
        while time.monotonic() < ends:
            time.sleep(0.25)
            now = switches(proc.pid).get(proc.pid, ("", last))[1]
            quarters.append(now - last)
            last = now
        after = switches(proc.pid)
        stop(proc)
        per_second = {}
        for tid, (name, count) in after.items():
            if tid in before:
                per_second[tid] = (name, (count - before[tid][1]) / args.wake_seconds)
        gui = per_second.get(proc.pid, ("?", float("nan")))[1]
        total = sum(rate for _, rate in per_second.values())
        print(f"idle wake-ups over {args.wake_seconds:.0f} s at a 10 s card interval, main window never shown")
        print(f"  GUI thread      {gui:8.2f} /s")
        print(f"  all threads     {total:8.2f} /s")
        for tid, (name, rate) in sorted(per_second.items(), key=lambda item: -item[1][1]):
            if rate > 0:
                print(f"    {name:<16} {rate:8.2f} /s")
        quiet = sum(1 for count in quarters if count == 0)
        busy = [count for count in quarters if count]
        print(f"  GUI thread quiet in {quiet} of {len(quarters)} quarter seconds;"
              f" the others (the card's fades) {sum(busy)} wake-ups in all")

        if args.creep_minutes > 0:
            proc, _ = start(desktop, args.binary, home, interval=1000)
            time.sleep(60)  # warm-up: caches of the first minute are not a creep
            started = time.monotonic()
            cpu_before = cpu_seconds(proc.pid)
            pss, private = [], []
            while time.monotonic() - started < args.creep_minutes * 60:
                hours = (time.monotonic() - started) / 3600
                shared_too, own = memory_mb(proc.pid)
                pss.append((hours, shared_too))
                private.append((hours, own))
                time.sleep(15)
            changes = (time.monotonic() - started)  # one a second
            cpu = cpu_seconds(proc.pid) - cpu_before
            stop(proc)
            print(f"CPU per card change at a 1 s interval: {cpu / changes * 1000:.1f} ms"
                  f" ({cpu:.1f} s over {changes:.0f} changes)")
            print(f"memory while the card changes every second, {args.creep_minutes:g} min after 1 min warm-up,"
                  f" {len(pss)} samples")
            for label, points in (("anonymous", private), ("PSS", pss)):
                print(f"  {label:<9} first {points[0][1]:6.1f} MB, last {points[-1][1]:6.1f} MB,"
                      f" slope {slope(points):+.2f} MB/hour")
    finally:
        desktop.stop()


def seeded(store):
    try:
        with sqlite3.connect(f"file:{store}?mode=ro", uri=True) as db:
            row = db.execute("SELECT value FROM settings WHERE key = 'seed_version'").fetchone()
            return bool(row)
    except sqlite3.Error:
        return False


if __name__ == "__main__":
    main()
