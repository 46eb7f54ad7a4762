#!/usr/bin/env python3
"""Start-up benchmark: time from exec to the tray and both windows being ready, time from
exec to the first word card, and the resident memory after start, over several runs, for the
software and the GL scene graph. Each scene graph gets a home whose store an unmeasured first
start has made, as a user's second start finds it.

    python3 bench/startup.py [--binary build/mirvo] [--runs 7]

Prints figures; it does not pass or fail."""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from desktop import Desktop, wait_for  # noqa: E402


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def one_run(desktop, binary, backend, home):
    env = desktop.env(HOME=home, QT_LOGGING_RULES="mirvo.startup.info=true")
    env.pop("XDG_CONFIG_HOME", None)
    if backend:
        env["QT_QUICK_BACKEND"] = backend
    log_path = os.path.join(home, "log")
    with open(log_path, "w") as log:
        proc = subprocess.Popen([binary], env=env, stdout=log, stderr=subprocess.STDOUT)
        ready = wait_for(lambda: re.search(r"ready at (\d+)", open(log_path).read()), 15, 0.01)
        card = wait_for(lambda: re.search(r"first card at (\d+)", open(log_path).read()), 15, 0.01)
        time.sleep(2.0)  # let both pages render their first frames
        memory = rss_mb(proc.pid)
        proc.terminate()
        proc.wait(10)

    def since_start(match):
        # The app logs milliseconds since its process started.
        return int(match.group(1)) / 1000 if match else None

    return since_start(ready), since_start(card), memory


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/mirvo")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    desktop = Desktop().start()
    try:
        print(f"{'scene graph':<12} {'runs':>4} {'start median':>13} {'start min':>10}"
              f" {'first card':>11} {'RSS median':>11}")
        for label, backend in (("software", None), ("GL (rhi)", "rhi")):
            home = tempfile.mkdtemp(prefix="mirvo-bench-")
            one_run(desktop, args.binary, backend, home)  # creates and seeds the store
            times, cards, memory = [], [], []
            for _ in range(args.runs):
                seconds, card, rss = one_run(desktop, args.binary, backend, home)
                if seconds is not None:
                    times.append(seconds)
                if card is not None:
                    cards.append(card)
                memory.append(rss)
            if times:
                first_card = f"{statistics.median(cards) * 1000:>8.0f} ms" if cards else f"{'none':>11}"
                print(f"{label:<12} {len(times):>4} {statistics.median(times) * 1000:>10.0f} ms"
                      f" {min(times) * 1000:>7.0f} ms {first_card} {statistics.median(memory):>8.1f} MB")
            else:
                print(f"{label:<12} did not start")
    finally:
        desktop.stop()


if __name__ == "__main__":
    main()
