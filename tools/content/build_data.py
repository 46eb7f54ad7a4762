#!/usr/bin/env python3
"""Assemble the built-in libraries ui/data/libraries/{a1..c2}.tsv.

Inputs, all under tools/content/:
    lists/{level}.txt   one English entry per line, in library order
    ru/{level}.tsv      en<TAB>ru, same order (an "en<TAB>ru" header is allowed)
    ipa_overrides.tsv   hand corrections for the transcriptions (see ipa.py)

Output: one file per level with the header "en<TAB>ru<TAB>tr" and one entry
per line (UTF-8, LF).  A missing Russian translation is written as an empty
field and listed on stderr; validate.py refuses such files, so they can be
built early but never shipped.  Also writes ipa-report.txt.
"""

import argparse
import os
import sys

import ipa

HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = ["a1", "a2", "b1", "b2", "c1", "c2"]
DOTTED_LEVEL = "c1"
OUT_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "ui", "data",
                                        "libraries"))


def read_list(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line:
                entries.append(" ".join(line.split()))
    return entries


def read_ru(path, entries, warn):
    """Russian for each entry ('' when missing)."""
    if not os.path.exists(path):
        warn("%s: missing, Russian left empty" % os.path.relpath(path, HERE))
        return [""] * len(entries)
    by_en, order = {}, []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n").rstrip("\r")
            if not line.strip() or (n == 1 and line == "en\tru"):
                continue
            if "\t" not in line:
                warn("%s:%d: no tab, line ignored" % (os.path.basename(path), n))
                continue
            en, ru = line.split("\t", 1)
            en = " ".join(en.split())
            by_en[en] = ru.strip()
            order.append(en)
    mismatch = next((i for i, (a, b) in enumerate(zip(order, entries))
                     if a != b), None)
    if mismatch is not None:
        warn("%s: order differs from the list from entry %d on (%r vs %r); "
             "matched by English text" % (os.path.basename(path), mismatch + 1,
                                          order[mismatch], entries[mismatch]))
    extra = sorted(set(by_en) - set(entries))
    if extra:
        warn("%s: %d entries not in the list, e.g. %r"
             % (os.path.basename(path), len(extra), extra[0]))
    out = [by_en.get(e, "") for e in entries]
    missing = sum(1 for r in out if not r)
    if missing:
        warn("%s: %d of %d entries have no Russian yet"
             % (os.path.basename(path), missing, len(entries)))
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description="Build ui/data/libraries/*.tsv")
    ap.add_argument("--out", default=OUT_DIR, help="output directory")
    ap.add_argument("--lists", default=os.path.join(HERE, "lists"))
    ap.add_argument("--ru", default=os.path.join(HERE, "ru"))
    ap.add_argument("--report", default=os.path.join(HERE, "ipa-report.txt"))
    args = ap.parse_args(argv)

    warnings = []
    warn = warnings.append
    lists = {}
    for lv in LEVELS:
        path = os.path.join(args.lists, lv + ".txt")
        if not os.path.exists(path):
            print("error: %s missing" % path, file=sys.stderr)
            return 1
        lists[lv] = read_list(path)

    tr = ipa.Transcriber()
    tr.prefetch_espeak([e for lv in LEVELS for e in lists[lv]])
    os.makedirs(args.out, exist_ok=True)
    for lv in LEVELS:
        entries = lists[lv]
        ru = read_ru(os.path.join(args.ru, lv + ".tsv"), entries, warn)
        rows = ["en\tru\ttr"]
        for en, r in zip(entries, ru):
            t = tr.entry(en, dotted=(lv == DOTTED_LEVEL))
            for field in (en, r, t):
                if "\t" in field or "\n" in field:
                    print("error: tab or newline in %r" % field, file=sys.stderr)
                    return 1
            rows.append("%s\t%s\t%s" % (en, r, t))
        with open(os.path.join(args.out, lv + ".tsv"), "w", encoding="utf-8",
                  newline="\n") as f:
            f.write("\n".join(rows) + "\n")
        print("%s.tsv: %d entries" % (lv, len(entries)))

    with open(args.report, "w", encoding="utf-8") as f:
        f.write(ipa.report(tr, lists))
    print("IPA report: %s" % os.path.relpath(args.report))
    for w in warnings:
        print("warning: " + w, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
