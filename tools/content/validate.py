#!/usr/bin/env python3
"""Check the built-in word libraries in ui/data/libraries.

    python3 tools/content/validate.py [--dir DIR]

Each of a1.tsv ... c2.tsv must have the header "en<TAB>ru<TAB>tr", the fixed
number of entries and first entry, no empty field, English text unique across
all files ignoring case, and well-formed English, Russian and IPA fields
(Russian: the words in YO_WORDS are spelled with ё).
In c1.tsv every syllable boundary of a word is marked, by a dot or by the
stress mark that opens the syllable (/ˈæn.əl.aɪz/, /əˈbjuːs/); elsewhere
there are no dots.
Prints "file:line: problem" for every fault and exits 1, or prints a one-line
summary and exits 0.  Stdlib only, no network, runs in milliseconds.
"""

import argparse
import os
import re
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "ui", "data",
                                            "libraries"))

LEVELS = [
    # file, entries, first entry (en, ru, tr)
    ("a1", 500, ("I", "я", "/aɪ/")),
    ("a2", 500, ("airport", "аэропорт", "/ˈɛrˌpɔːrt/")),
    ("b1", 700, ("agree", "соглашаться", "/əˈɡriː/")),
    ("b2", 700, ("investment", "инвестиция", "/ɪnˈvɛstmənt/")),
    ("c1", 1000, ("analyze", "анализировать", "/ˈæn.əl.aɪz/")),
    ("c2", 1000, ("ephemeral", "эфемерный", "/ɪˈfɛmərəl/")),
]
DOTTED_LEVEL = "c1"
HEADER = "en\tru\ttr"
EN_MAX, RU_MAX = 24, 53

# ---------------------------------------------------------------- Russian
RU_LETTERS = set("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
                 "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ")
UKRAINIAN_ONLY = set("іїєґІЇЄҐ")
RU_OTHER = set(" ,;()-0123456789")
# Words a learner must see with ё to read them right; written with е they
# are faults.  An adjective (-ый, -ий) stands for all its case forms.  Only
# words whose е-spelling is no other word (not все/всё, небо/нёбо).
YO_WORDS = """её ещё чёрный жёлтый зелёный тёплый тёмный лёгкий тяжёлый весёлый
    твёрдый жёсткий дешёвый серьёзный учёный ребёнок самолёт счёт отчёт
    партнёр актёр тётя щётка""".split()
_ADJ_ENDINGS = {
    "ый": "ый ая ое ые ого ому ым ом ой ую ых ыми",
    "ий": "ий ая ое ие ого ому им ом ой ую их ими",
}


def _yo_faults():
    """{spelling with е: the right spelling} for every form of YO_WORDS."""
    out = {}
    for w in YO_WORDS:
        forms = [w]
        if w[-2:] in _ADJ_ENDINGS:
            forms = [w[:-2] + e for e in _ADJ_ENDINGS[w[-2:]].split()]
        for f in forms:
            out[f.replace("ё", "е")] = f
    return out


YO_FAULTS = _yo_faults()

# ------------------------------------------------------------------- IPA
# The house inventory, longest symbols first.  ɜː only occurs as ɜːr.
IPA_VOWELS = ["aɪ", "aʊ", "eɪ", "oʊ", "ɔɪ", "iː", "uː", "ɑː", "ɔː", "ɜː",
              "æ", "ʌ", "ə", "ɛ", "ɪ", "ʊ"]
IPA_CONSONANTS = ["tʃ", "dʒ", "p", "b", "t", "d", "k", "ɡ", "f", "v", "θ",
                  "ð", "s", "z", "ʃ", "ʒ", "h", "m", "n", "ŋ", "l", "r", "j",
                  "w"]
PRIMARY, SECONDARY, DOT = "ˈ", "ˌ", "."
_SYMBOLS = sorted(IPA_VOWELS + IPA_CONSONANTS, key=len, reverse=True)


def tokenize_ipa(word):
    """Split one transcribed word into symbols; raise ValueError on a
    character outside the house set."""
    out, i = [], 0
    while i < len(word):
        if word[i] in (PRIMARY, SECONDARY, DOT):
            out.append(word[i])
            i += 1
            continue
        for sym in _SYMBOLS:
            if word.startswith(sym, i):
                out.append(sym)
                i += len(sym)
                break
        else:
            raise ValueError("character %r (U+%04X) is not in the house IPA set"
                             % (word[i], ord(word[i])))
    return out


def check_ipa_word(word, dotted):
    """Problems with one blank-free word of a transcription."""
    try:
        toks = tokenize_ipa(word)
    except ValueError as e:
        return [str(e)]
    problems = []
    nuclei = sum(1 for t in toks if t in IPA_VOWELS)
    if nuclei == 0:
        return ["%r has no vowel" % word]
    for n, t in enumerate(toks):
        if t == "ɜː" and (n + 1 >= len(toks) or toks[n + 1] != "r"):
            problems.append("ɜː without r in %r" % word)
    # Every mark must be followed by a syllable: some consonants, then a vowel,
    # before the next mark.
    for n, t in enumerate(toks):
        if t in (PRIMARY, SECONDARY, DOT):
            rest = toks[n + 1:]
            nxt = next((r for r in rest if r in IPA_VOWELS
                        or r in (PRIMARY, SECONDARY, DOT)), None)
            if nxt is None or nxt in (PRIMARY, SECONDARY, DOT):
                what = {PRIMARY: "stress mark", SECONDARY: "stress mark",
                        DOT: "syllable dot"}[t]
                problems.append("%s not before a syllable in %r" % (what, word))
            if t == DOT and n == 0:
                problems.append("syllable dot at the start of %r" % word)
    primaries = toks.count(PRIMARY)
    if nuclei == 1 and (primaries or SECONDARY in toks):
        problems.append("stress mark on one-syllable word %r" % word)
    if primaries > 1:
        problems.append("%d primary stresses in %r" % (primaries, word))
    if nuclei > 1 and primaries == 0:
        problems.append("no primary stress in %r" % word)
    dots = toks.count(DOT)
    if dotted and nuclei > 1:
        # Every syllable boundary is marked: by a dot, or by the stress mark
        # that opens the syllable (/əˈbjuːs/, /ˈæn.əl.aɪz/).
        boundaries = dots + sum(1 for n, t in enumerate(toks)
                                if n > 0 and t in (PRIMARY, SECONDARY))
        if boundaries != nuclei - 1:
            problems.append("%r has %d syllables but %d marked syllable "
                            "boundaries (dots)" % (word, nuclei, boundaries))
    elif dots:
        problems.append("syllable dot in %r" % word
                        + ("" if dotted else " (dots only in the %s library)"
                           % DOTTED_LEVEL.upper()))
    return problems


def check_tr(tr, en, dotted):
    if len(tr) < 3 or not tr.startswith("/") or not tr.endswith("/"):
        return ["transcription %r must start and end with '/'" % tr]
    inner = tr[1:-1]
    if "/" in inner:
        return ["transcription %r has a '/' inside" % tr]
    if inner != inner.strip() or "  " in inner:
        return ["transcription %r has stray blanks" % tr]
    words = inner.split(" ")
    problems = []
    if len(words) != len(en.split(" ")):
        problems.append("transcription has %d words, English has %d"
                        % (len(words), len(en.split(" "))))
    for w in words:
        problems.extend(check_ipa_word(w, dotted))
    return problems


def check_en(en):
    problems = []
    if len(en) > EN_MAX:
        problems.append("English %r longer than %d characters" % (en, EN_MAX))
    bad = sorted({c for c in en if not (c in " -'" or (
        c.isalpha() and "LATIN" in unicodedata.name(c, "")))})
    if bad:
        problems.append("English %r has characters %s" % (
            en, " ".join(repr(c) for c in bad)))
    if en != en.strip() or "  " in en:
        problems.append("English %r has leading, trailing or double blanks" % en)
    return problems


def check_ru(ru):
    problems = []
    if len(ru) > RU_MAX:
        problems.append("Russian %r longer than %d characters" % (ru, RU_MAX))
    ukr = sorted({c for c in ru if c in UKRAINIAN_ONLY})
    if ukr:
        problems.append("Ukrainian letter %s in Russian %r"
                        % (" ".join(ukr), ru))
    latin = sorted({c for c in ru if "LATIN" in unicodedata.name(c, "")})
    if latin:
        problems.append("Latin letter %s in Russian %r"
                        % (" ".join(latin), ru))
    other = sorted({c for c in ru if c not in RU_LETTERS and c not in RU_OTHER
                    and c not in UKRAINIAN_ONLY and c not in latin})
    if other:
        problems.append("character %s not allowed in Russian %r"
                        % (" ".join(repr(c) for c in other), ru))
    for w in re.findall(r"[а-яёА-ЯЁ]+", ru):
        if w.lower() in YO_FAULTS:
            problems.append("write %r with ё in Russian %r"
                            % (YO_FAULTS[w.lower()], ru))
    if not any(c in RU_LETTERS for c in ru):
        problems.append("Russian %r has no Cyrillic letter" % ru)
    if ru != ru.strip() or "  " in ru:
        problems.append("Russian %r has leading, trailing or double blanks" % ru)
    if re.search(r"[,;]\s*[,;]", ru):
        problems.append("doubled separator in Russian %r" % ru)
    if re.search(r"[,;]\s*$", ru) or re.match(r"^\s*[,;]", ru):
        problems.append("leading or trailing separator in Russian %r" % ru)
    if re.search(r"\s[,;]", ru) or re.search(r"[,;](?=\S)", ru):
        problems.append("senses in Russian %r must be joined by ', ' or '; '"
                        % ru)
    depth = 0
    for c in ru:
        depth += {"(": 1, ")": -1}.get(c, 0)
        if depth < 0 or depth > 1:
            break
    if depth != 0:
        problems.append("unbalanced parentheses in Russian %r" % ru)
    return problems


def validate(directory):
    """-> (problems as 'file:line: text' strings, summary dict)."""
    problems = []
    seen = {}            # lower-case English -> "file:line"
    stats = {"entries": 0, "phrases": 0, "files": 0}
    for level, count, first in LEVELS:
        name = level + ".tsv"
        path = os.path.join(directory, name)

        def report(line, text):
            problems.append("%s:%d: %s" % (name, line, text))

        try:
            with open(path, "rb") as f:
                raw = f.read()
        except OSError as e:
            problems.append("%s:0: cannot read: %s" % (name, e.strerror))
            continue
        stats["files"] += 1
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as e:
            problems.append("%s:0: not UTF-8 (%s)" % (name, e.reason))
            continue
        if text.startswith("\ufeff"):
            report(1, "byte order mark at the start")
            text = text[1:]
        if "\r" in text:
            report(0, "CR characters; lines must end with LF only")
            text = text.replace("\r", "")
        if text and not text.endswith("\n"):
            report(text.count("\n") + 1, "last line has no newline")
        lines = text.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        if not lines or lines[0] != HEADER:
            report(1, "header must be %r, found %r"
                   % (HEADER, lines[0] if lines else ""))
        body = lines[1:]
        if len(body) != count:
            report(len(lines), "%d entries, expected %d" % (len(body), count))
        for n, line in enumerate(body, start=2):
            fields = line.split("\t")
            if len(fields) != 3:
                report(n, "%d fields, expected 3 (en, ru, tr)" % len(fields))
                continue
            en, ru, tr = fields
            for fname, value in zip(("en", "ru", "tr"), fields):
                if not value.strip():
                    report(n, "empty %s field" % fname)
            if n == 2 and tuple(fields) != first:
                report(n, "first entry must be %s, found %s"
                       % ("\t".join(first), line))
            if en.strip():
                stats["entries"] += 1
                if " " in en.strip():
                    stats["phrases"] += 1
                key = en.lower()
                if key in seen:
                    report(n, "English %r repeats %s (case ignored)"
                           % (en, seen[key]))
                else:
                    seen[key] = "%s:%d" % (name, n)
                for p in check_en(en):
                    report(n, p)
            if ru.strip():
                for p in check_ru(ru):
                    report(n, p)
            if tr.strip():
                for p in check_tr(tr, en, dotted=(level == DOTTED_LEVEL)):
                    report(n, p)
    return problems, stats


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--dir", default=DEFAULT_DIR,
                    help="directory holding a1.tsv ... c2.tsv (default: %(default)s)")
    args = ap.parse_args(argv)
    problems, stats = validate(args.dir)
    if problems:
        for p in problems:
            print(p)
        print("FAILED: %d problem(s) in %s" % (len(problems), args.dir),
              file=sys.stderr)
        return 1
    print("OK: %d files, %d entries, %d phrases, all checks passed"
          % (stats["files"], stats["entries"], stats["phrases"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
