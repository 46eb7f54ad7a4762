#!/usr/bin/env python3
"""Judges qmllint's JSON reports: every QML file of the tree must have been linted, and every
warning must be listed in the known list, else this exits non-zero.

usage: qmllint_check.py KNOWN_LIST REPORT.json...

A line of the known list reads `file glob | message pattern | reason`; the pattern is a
regular expression matched against the whole message. "Unqualified access" messages carry the
name that was read (`Unqualified access: grid`), so an entry names the ids it excuses.
Entries that no longer match anything are named in the output, so the list can be pruned.

It also keeps colours in the design tokens: a colour written as a literal in any QML file but
ui/shared/Theme.qml fails.
"""
import fnmatch
import json
import os
import re
import sys

TOKENS = os.path.join("ui", "shared", "Theme.qml")
COLOUR_LITERAL = re.compile(r'"#[0-9a-fA-F]{3,8}"|\bQt\.(rgba|hsla|hsva)\(|\btint\("\w+"')


def load_known(path):
    known = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split(" | ")]
            if len(parts) != 3 or not all(parts):
                sys.exit(f"{path}:{number}: expected `file glob | message pattern | reason`")
            known.append({"where": f"{path}:{number}", "glob": parts[0],
                          "pattern": re.compile(parts[1]), "used": 0})
    return known


def messages(report, root):
    with open(report, encoding="utf-8") as f:
        data = json.load(f)
    for entry in data.get("files", []):
        name = os.path.relpath(entry["filename"], root)
        text = None
        for warning in entry.get("warnings", []):
            message = warning["message"]
            if message == "Unqualified access" and "charOffset" in warning:
                if text is None:
                    with open(entry["filename"], encoding="utf-8") as source:
                        text = source.read()
                start = warning["charOffset"]
                message += ": " + text[start:start + warning.get("length", 0)]
            yield name, warning.get("line", 0), warning.get("type", "warning"), message


def main():
    root = os.getcwd()
    known = load_known(sys.argv[1])
    linted = set()
    failures = []
    for report in sys.argv[2:]:
        with open(report, encoding="utf-8") as f:
            linted.update(os.path.relpath(e["filename"], root) for e in json.load(f).get("files", []))
        for name, line, kind, message in messages(report, root):
            if kind not in ("warning", "critical"):
                continue
            match = next((k for k in known if fnmatch.fnmatch(name, k["glob"])
                          and k["pattern"].fullmatch(message)), None)
            if match:
                match["used"] += 1
            else:
                failures.append(f"{name}:{line}: {message}")

    tree = {os.path.join(d, f) for top in ("ui",) for d, _, files in os.walk(top)
            for f in files if f.endswith(".qml")}
    missing = sorted(tree - linted)
    for name in sorted(tree - {TOKENS}):
        with open(name, encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                if COLOUR_LITERAL.search(line):
                    failures.append(f"{name}:{number}: a colour literal; name it in {TOKENS}")
    unused = [k["where"] for k in known if k["used"] == 0]

    for failure in failures:
        print("qmllint:", failure)
    for name in missing:
        print("qmllint: not linted (not in a QML module, or its module failed to build):", name)
    for where in unused:
        print("qmllint: note: known-list entry matches nothing any more:", where)
    excused = sum(k["used"] for k in known)
    print(f"qmllint: {len(linted)} files, {len(failures)} warnings, {excused} known and skipped")
    return 1 if failures or missing else 0


if __name__ == "__main__":
    sys.exit(main())
