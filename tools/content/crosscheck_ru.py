#!/usr/bin/env python3
"""Cross-check the hand-written Russian translations against two reference
dictionaries (used for checking only; nothing is copied from them).

    python3 tools/content/crosscheck_ru.py [--summary FILE] [--unattested FILE]

References (GPL, unpacked into tools/content/.cache/deb/, see README.md):
    mueller7-dict          V. K. Mueller, English-Russian Dictionary, 7th ed.
    dict-freedict-eng-rus  FreeDict English-Russian

For each entry of ru/{level}.tsv the Russian is split into senses, each sense
is normalised, and the entry counts as attested when at least one sense
occurs in the Russian text that a reference gives for the English headword.
A missing hit means "look again", not "wrong": the review of every
unattested entry is kept in ru-review.tsv.

Prints the attested share per level and in total, writes the unattested
entries (with a short excerpt of what the references say, for the reviewer)
to .cache/ru-unattested.tsv and, with --summary, the committed summary
ui/data/libraries/ru-crosscheck.txt.  Stdlib only; no network.
"""

import argparse
import os
import re
import sys

from dictd import (CACHE, LEVELS, Dictd, dictd_path, read_review,
                   review_verdict, spelling_variants, strip_articles)

HERE = os.path.dirname(os.path.abspath(__file__))
REVIEW = os.path.join(HERE, "ru-review.tsv")
SUMMARY = os.path.normpath(os.path.join(HERE, "..", "..", "ui", "data",
                                        "libraries", "ru-crosscheck.txt"))

DICTS = [
    # package, dictd base name, description, licence
    ("mueller7-dict", "mueller7",
     "V. K. Mueller, English-Russian Dictionary, 7th edition,\n"
     "    electronic version by S. Starostin and E. S. Cymbalyuk", "GPL-2+"),
    ("dict-freedict-eng-rus", "freedict-eng-rus",
     "FreeDict English-Russian", "GPL-2+"),
]

# ------------------------------------------------------------ normalising
CYR = "а-яё"
WORD_RE = re.compile(r"[%s]+(?:-[%s]+)*\.?|[a-z']+|;" % (CYR, CYR))
PLACEHOLDER_RE = re.compile(r"^(?:кто|кого|кому|кем|ком|что|чего|чему|чем|"
                            r"чей|чья|чье|чьи|чьего|чьему|какой|где|куда)"
                            r"-(?:л\.?|либо)$")
# Russian inflection endings, longest first (a rough stemmer: two words
# match when they share a stem of at least four letters)
ENDINGS = sorted("""
    ать ять еть ить уть ыть оть ти чь ешь ет ем ете ут ют ит им ите ат ят
    ал ала ало али ял яла яло яли ил ила ило или ел ела ело ели
    ый ий ой ая яя ое ее ые ие ого его ому ему ым им ую юю ей ых их ыми ими
    ом ем ам ям ах ях ами ями ов ев ью ия ие ию ии ья ье ьи ьев
    а я о е ы и у ю ь й
    """.split(), key=len, reverse=True)
STEM_MIN = 4


def norm_ru(s):
    s = s.lower().replace("ё", "е").replace("\u0301", "")
    return s.replace("\u2011", "-").replace("\u2010", "-")


def unreflexive(w):
    if len(w) > 5 and (w.endswith("ся") or w.endswith("сь")):
        return w[:-2]
    return w


def stem(w):
    w = unreflexive(w)
    for e in ENDINGS:
        if w.endswith(e) and len(w) - len(e) >= STEM_MIN:
            return w[:-len(e)]
    return w


def token_forms(w):
    """The forms a token may match: itself, without -ся/-сь, its stem."""
    return {w, unreflexive(w), stem(w)}


def tokens(text):
    """Normalised Russian tokens of a text.  Latin words are skipped, so that
    "зависеть (on, upon от)" still reads as "зависеть от"; a semicolon
    becomes None, a barrier a multi-word sense can't match across."""
    out = []
    for m in WORD_RE.finditer(norm_ru(text)):
        t = m.group(0).rstrip(".")
        if t == ";":
            out.append(None)
            continue
        if not t or "a" <= t[0] <= "z" or t[0] == "'":
            continue
        elif PLACEHOLDER_RE.match(t) or PLACEHOLDER_RE.match(t + "."):
            continue
        else:
            out.append(t)
    return out


def expand_optional(text):
    """'проливать(ся)' -> 'проливать проливаться'-style alternatives: the
    dictionaries mark optional reflexive endings this way."""
    return re.sub(r"([%s]+)\((ся|сь)\)" % CYR, r"\1 \1\2", text)


def ru_senses(ru):
    """Our Russian split into senses, each a token list (notes in brackets
    dropped)."""
    text = re.sub(r"\([^)]*\)", " ", ru)
    senses = []
    for part in re.split(r"\s*[;,]\s+", text):
        toks = [t for t in tokens(part) if t]
        if toks:
            senses.append(toks)
    return senses


class Reference:
    """The Russian text a reference gives for a headword, as token lists."""

    def __init__(self, text):
        text = re.sub(r"\[[^\]]*\]", " ", text)          # transcriptions
        text = re.sub(r"/[^/\n]*/", " ", text.split("\n", 1)[-1]
                      if "\n" in text else text)          # FreeDict IPA
        text = expand_optional(norm_ru(text))
        self.toks = tokens(text)
        self.forms = [token_forms(t) if t else None for t in self.toks]
        self.all_forms = set()
        for f in self.forms:
            if f:
                self.all_forms |= f

    def has(self, sense):
        if len(sense) == 1:
            return bool(token_forms(sense[0]) & self.all_forms)
        first = token_forms(sense[0])
        n = len(sense)
        for i in range(len(self.forms) - n + 1):
            if self.forms[i] and first & self.forms[i]:
                if all(self.forms[i + k] and token_forms(sense[k])
                       & self.forms[i + k] for k in range(1, n)):
                    return True
        return False


# --------------------------------------------------------------- English
FUNCTION_WORDS = set("""a an the to of in on at for with by from up down out off
    into over about as and or so no not be one's oneself it you your i me
    what how""".split())
XREF_RE = re.compile(r"(?:^|\s)(?:=|см\.|от)\s+([a-z][a-z' -]*[a-z])")


class Lookup:
    def __init__(self, dicts):
        self.dicts = dicts
        self.cache = {}

    def word(self, w, follow=True):
        """All reference articles for one headword (spelling variants and
        one level of cross-references such as '= colour' followed)."""
        key = (w, follow)
        if key in self.cache:
            return self.cache[key]
        texts = []
        for v in spelling_variants(w.lower()):
            for d in self.dicts:
                texts += d.articles(v)
            if texts:
                break
        if not texts and follow and w.endswith("ly") and len(w) > 5:
            # an adverb the references lack: its adjective (the stem match
            # then links "очевидно" with "очевидный")
            for a in (w[:-2], w[:-3] + "y", w[:-4] if w.endswith("ally")
                      else None, w[:-1] + "e" if w.endswith("bly") else None):
                if a:
                    texts += self.word(a, follow=False)
                if texts:
                    break
        if follow:
            for t in list(texts):
                body = t.split("\n", 1)[-1]
                if len(body) < 200:
                    for m in XREF_RE.finditer(body):
                        if m.group(1) != w.lower():
                            texts += self.word(m.group(1), follow=False)
        self.cache[key] = texts
        return texts


def phrase_segments(text, phrase):
    """The Russian after each occurrence of an English phrase inside an
    article, up to the next English text: Mueller files phrasal verbs and
    idioms under their head word ('run after а) преследовать; ...')."""
    low = text.lower()
    words = phrase.lower().split()
    pat = r"\b" + r"\s+".join(re.escape(w) for w in words) + r"\b"
    out = []
    for m in re.finditer(pat, low):
        rest = low[m.end():m.end() + 400]
        stop = re.search(r"\b(?!smb|smth|sb|sth|one's|oneself|smb's|"
                         r"smth's)[a-z]{2,}", rest)
        out.append(rest[:stop.start()] if stop else rest)
    return out


def references(look, en):
    """Reference objects for an English entry, in the order tried."""
    e = " ".join(en.lower().split())
    refs = []
    for h in dict.fromkeys([e, strip_articles(e)]):
        refs += [Reference(t) for t in look.word(h)]
    if " " in e:
        words = [w for w in re.split(r"[\s]+", strip_articles(e))
                 if w not in FUNCTION_WORDS]
        head = words[0] if words else None
        for w in words:
            for t in look.word(w):
                for seg in phrase_segments(t, e) + (
                        phrase_segments(t, strip_articles(e))
                        if strip_articles(e) != e else []):
                    refs.append(Reference("\n" + seg))
        if head:
            refs += [Reference(t) for t in look.word(head)]
    return refs


def attested(look, en, ru):
    senses = ru_senses(ru)
    refs = references(look, en)
    return any(r.has(s) for r in refs for s in senses), refs


def excerpt(refs, limit=160):
    """A short excerpt of the references' Russian, for the reviewer only."""
    parts = []
    for r in refs:
        words = [t for t in r.toks if t]
        if words:
            parts.append(" ".join(words[:25]))
    text = " | ".join(parts)
    return text[:limit]


# -------------------------------------------------------------- data I/O
def read_ru(level):
    rows = []
    with open(os.path.join(HERE, "ru", level + ".tsv"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or (n == 1 and line == "en\tru"):
                continue
            en, ru = line.split("\t", 1)
            rows.append((en, ru))
    return rows


def load_dicts():
    dicts = []
    for pkg, base, _, _ in DICTS:
        path = dictd_path(pkg, base)
        if not os.path.exists(path + ".index"):
            sys.exit("%s not found; fetch it first (see tools/content/README.md)"
                     % os.path.relpath(path + ".index", HERE))
        dicts.append(Dictd(path))
    return dicts


def write_summary(path, stats, review, unreviewed):
    total_n = sum(s[0] for s in stats.values())
    total_a = sum(s[1] for s in stats.values())
    ok = sum(1 for v in review.values() if v == "ok")
    fixed = sum(1 for v in review.values() if v == "fixed")
    lines = [
        "Russian translations: cross-check against reference dictionaries",
        "",
        "Generated by tools/content/crosscheck_ru.py --summary from "
        "tools/content/ru/*.tsv.",
        "",
        "References (used for checking only; nothing in the libraries is "
        "taken from them):",
    ]
    for pkg, _, desc, lic in DICTS:
        lines.append("  - Debian %s (%s): %s" % (pkg, lic, desc))
    lines += [
        "",
        "Method:",
        "  - Our Russian is split into senses at \", \" and \"; \", notes in "
        "brackets dropped; lower case,",
        "    ё read as е.",
        "  - The English headword, without a/an/the/to, is looked up in both "
        "references, in American and",
        "    British spelling, following one cross-reference (\"= colour\"). "
        "A phrase is looked up whole,",
        "    then inside its words' articles (where idioms are filed), then "
        "under its head word.",
        "  - A sense matches word by word: equal, equal without -ся/-сь, or "
        "sharing a stem of 4+ letters.",
        "  - Attested: any sense matches. Unattested is not wrong, only worth "
        "a second look; every such",
        "    entry was reviewed by hand (tools/content/ru-review.tsv).",
        "",
        "level  entries  attested  share",
    ]
    for level in LEVELS:
        n, a = stats[level]
        lines.append("%-5s  %7d  %8d  %5.1f%%" % (level.upper(), n, a,
                                                  100.0 * a / n))
    lines.append("%-5s  %7d  %8d  %5.1f%%" % ("total", total_n, total_a,
                                              100.0 * total_a / total_n))
    lines += [
        "",
        "Review of the unattested entries: %d reviewed, %d kept as they were "
        "(right, only" % (ok + fixed, ok),
        "worded differently or a sense the references lack), %d rewritten "
        "in our own words" % fixed,
        "(ambiguous, vague or unnatural wording). Unattested entries now "
        "without a review: %d." % unreviewed,
    ]
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--summary", nargs="?", const=SUMMARY,
                    help="write the committed summary (default %s)"
                    % os.path.relpath(SUMMARY, os.getcwd()))
    ap.add_argument("--unattested",
                    default=os.path.join(CACHE, "ru-unattested.tsv"))
    ap.add_argument("--review", default=REVIEW)
    args = ap.parse_args(argv)

    look = Lookup(load_dicts())
    try:
        review = read_review(args.review)
    except ValueError as e:
        sys.exit(str(e))
    stats, missing, unreviewed = {}, [], 0
    for level in LEVELS:
        rows = read_ru(level)
        hits = 0
        for en, ru in rows:
            ok, refs = attested(look, en, ru)
            if ok:
                hits += 1
                continue
            done = review_verdict(review, level, en, ru) is not None
            unreviewed += not done
            missing.append((level, en, ru, "reviewed" if done else "new",
                            excerpt(refs)))
        stats[level] = (len(rows), hits)
        print("%-5s %5d entries  %5d attested  %5.1f%%"
              % (level, len(rows), hits, 100.0 * hits / len(rows)))
    total_n = sum(s[0] for s in stats.values())
    total_a = sum(s[1] for s in stats.values())
    print("total %5d entries  %5d attested  %5.1f%%"
          % (total_n, total_a, 100.0 * total_a / total_n))
    os.makedirs(os.path.dirname(args.unattested), exist_ok=True)
    with open(args.unattested, "w", encoding="utf-8", newline="\n") as f:
        f.write("level\ten\tru\treview\treferences\n")
        for row in missing:
            f.write("\t".join(row) + "\n")
    print("%d unattested (%d not yet reviewed) -> %s"
          % (len(missing), unreviewed, os.path.relpath(args.unattested)))
    if args.summary:
        write_summary(args.summary, stats, review, unreviewed)
        print("summary -> %s" % os.path.relpath(args.summary))
    return 0


if __name__ == "__main__":
    sys.exit(main())
