#!/usr/bin/env python3
"""Check the six graded English word lists in tools/content/lists/.

Checks: entry counts, fixed first entries, no entry twice across all lists
(ignoring case), at most 24 characters, only letters, single blanks,
hyphens and apostrophes, no stray whitespace, and the total number of
multi-word phrases.  When the sources fetched by fetch_sources.sh are
present it also lists entries (or phrase parts) missing from CMUdict,
entries British spelling only, and each level's median SUBTLEX rank (from
.cache/candidates.tsv, written by candidates.py).

Exit status 1 when a hard check fails; CMUdict misses are only reported.
Standard library only.
"""

import argparse
import re
import statistics
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
LISTS = HERE / "lists"
CACHE = HERE / ".cache"
CMUDICT = CACHE / "node_modules/cmu-pronouncing-dictionary/index.js"
CANDIDATES = CACHE / "candidates.tsv"

# level file, expected size, fixed first entry
LEVELS = [
    ("a1", 500, "I"),
    ("a2", 500, "airport"),
    ("b1", 700, "agree"),
    ("b2", 700, "investment"),
    ("c1", 1000, "analyze"),
    ("c2", 1000, "ephemeral"),
]
PHRASES_TOTAL = 278
MAX_LEN = 24
ENTRY_RE = re.compile(r"[A-Za-z'-]+( [A-Za-z'-]+)*")


def read_list(path):
    """Return the entries of a list file, one per line (no header)."""
    text = path.read_text(encoding="utf-8")
    if text and not text.endswith("\n"):
        raise ValueError(f"{path.name}: no newline at end of file")
    return text.split("\n")[:-1] if text else []


def load_cmudict(path):
    """Words of CMUdict (lower case, variant markers removed), or None."""
    if not path.exists():
        return None
    words = set()
    pattern = re.compile(r'^\s*"([^"]+)":', re.M)
    for match in pattern.finditer(path.read_text(encoding="utf-8")):
        words.add(re.sub(r"\(\d+\)$", "", match.group(1)))
    return words


def load_candidates(path):
    """lemma (lower case) -> (rank, spelling flag), or None."""
    if not path.exists():
        return None
    table = {}
    with open(path, encoding="utf-8") as fh:
        next(fh)
        for line in fh:
            fields = line.rstrip("\n").split("\t")
            table.setdefault(fields[1].lower(), (int(fields[0]), fields[5]))
    return table


def check(lists_dir, verbose=False):
    errors = []
    seen = {}
    phrases = 0
    levels = {}
    for name, size, first in LEVELS:
        path = lists_dir / f"{name}.txt"
        if not path.exists():
            errors.append(f"{name}: file missing")
            continue
        try:
            entries = read_list(path)
        except ValueError as exc:
            errors.append(str(exc))
            continue
        levels[name] = entries
        if len(entries) != size:
            errors.append(f"{name}: {len(entries)} entries, expected {size}")
        if not entries or entries[0] != first:
            errors.append(f"{name}: first entry {entries[0] if entries else None!r}, expected {first!r}")
        for number, entry in enumerate(entries, 1):
            where = f"{name}:{number} {entry!r}"
            if not ENTRY_RE.fullmatch(entry):
                errors.append(f"{where}: characters or blanks not allowed")
            if len(entry) > MAX_LEN:
                errors.append(f"{where}: longer than {MAX_LEN} characters")
            key = entry.lower()
            if key in seen:
                errors.append(f"{where}: already in {seen[key]}")
            else:
                seen[key] = f"{name}:{number}"
            if " " in entry:
                phrases += 1
    if phrases != PHRASES_TOTAL:
        errors.append(f"{phrases} phrases in all, expected {PHRASES_TOTAL}")
    return errors, levels, phrases


def report_sources(levels, verbose=False):
    """Print CMUdict misses, British-only spellings and median ranks."""
    cmu = load_cmudict(CMUDICT)
    cands = load_candidates(CANDIDATES)
    if cmu is None:
        print("CMUdict not in the cache (run fetch_sources.sh): pronunciation check skipped")
    else:
        missing = [(lv, e) for lv, entries in levels.items() for e in entries
                   if any(part.lower() not in cmu for part in e.split(" "))]
        print(f"not in CMUdict: {len(missing)}" + ("" if not missing else ": " +
              ", ".join(f"{e} ({lv})" for lv, e in missing)))
    if cands is None:
        print("candidates.tsv not found (run candidates.py): rank report skipped")
        return
    british = [e for entries in levels.values() for e in entries
               if cands.get(e.lower(), (0, "-"))[1] == "gb"]
    print(f"British-only spellings: {len(british)}" + (": " + ", ".join(british) if british else ""))
    print("level  count  phrases  median rank  unranked")
    beyond = max(rank for rank, _ in cands.values()) + 1
    for name, entries in levels.items():
        words = [e for e in entries if " " not in e]
        ranks = [cands.get(w.lower(), (beyond, "-"))[0] for w in words]
        unranked = sum(1 for r in ranks if r == beyond)
        median = statistics.median(ranks) if ranks else 0
        print(f"{name.upper():5}  {len(entries):5}  {len(entries) - len(words):7}  "
              f"{median:11,.0f}  {unranked:8}")
        if verbose:
            listed = sorted(zip(ranks, words))
            print("       commonest:", ", ".join(w for _, w in listed[:10]))
            print("       rarest:   ", ", ".join(w for _, w in listed[-10:]))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lists", type=Path, default=LISTS, help="folder of the list files")
    parser.add_argument("-v", "--verbose", action="store_true",
                        help="also show each level's commonest and rarest words")
    args = parser.parse_args(argv)

    errors, levels, phrases = check(args.lists, args.verbose)
    total = sum(len(entries) for entries in levels.values())
    print(f"{total} entries in {len(levels)} lists, {phrases} phrases")
    report_sources(levels, args.verbose)
    for error in errors:
        print("ERROR", error)
    print("OK" if not errors else f"{len(errors)} problem(s)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
