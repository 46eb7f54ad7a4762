"""Shared by the cross-check tools: reading dictd dictionaries (the format of
Debian's dict-* packages), normalising English headwords and reading the
review files of the entries a check leaves unattested.

Dictionaries are used only as a reference for checking our translations;
nothing is copied from them into the data.
"""

import gzip
import os
import re
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
CACHE = os.path.join(HERE, ".cache")
DEB = os.path.join(CACHE, "deb")
LEVELS = ["a1", "a2", "b1", "b2", "c1", "c2"]

# dictd's base64 alphabet for offsets and lengths in .index files
B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
B64_VALUE = {c: i for i, c in enumerate(B64)}


def b64_number(s):
    n = 0
    for c in s:
        n = n * 64 + B64_VALUE[c]
    return n


class Dictd:
    """A dictd dictionary: headword (lower case) -> list of article texts."""

    def __init__(self, base):
        with gzip.open(base + ".dict.dz") as f:
            self.data = f.read()
        self.index = {}
        with open(base + ".index", encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) < 3 or parts[0].startswith("00-database"):
                    continue
                key = " ".join(parts[0].lower().split())
                self.index.setdefault(key, []).append(
                    (b64_number(parts[1]), b64_number(parts[2])))

    def articles(self, word):
        return [self.data[o:o + n].decode("utf-8", "replace")
                for o, n in self.index.get(word.lower(), [])]

    def items(self):
        """(headword, article) for every article, in index order."""
        for key, spans in self.index.items():
            for o, n in spans:
                yield key, self.data[o:o + n].decode("utf-8", "replace")


def dictd_path(package, base):
    """Where fetch step unpacks a package's dictionary (without extension)."""
    return os.path.join(DEB, package, "usr", "share", "dictd", base)


# --------------------------------------------------------------- English
ARTICLES = ("a ", "an ", "the ", "to ")


def strip_articles(en):
    """'to agree' -> 'agree', 'the sky' -> 'sky' (lower case)."""
    e = en.lower()
    for a in ARTICLES:
        if e.startswith(a) and len(e) > len(a):
            return e[len(a):]
    return e


# "someone/something" in glosses: listen to sb./sth., take sth. for granted
EN_PLACEHOLDERS = {"sb", "sth", "sb/sth", "sth/sb", "smb", "smth", "sb's",
                   "smb's", "someone", "something", "somebody", "one's",
                   "oneself"}


def english_key(text):
    """A dictionary's English gloss or our English entry, as a lookup key:
    lower case, notes in brackets and "sb./sth." dropped, no article or
    "to", single blanks, no final full stop."""
    t = re.sub(r"\([^)]*\)|\[[^\]]*\]|<[^>]*>|\{[^}]*\}", " ", text.lower())
    words = [w for w in t.replace("’", "'").split()
             if w.replace(".", "") not in EN_PLACEHOLDERS]
    return strip_articles(" ".join(words).strip(" .!?"))


def spelling_variants(w):
    """American spelling first, then the British forms dictionaries often
    file under."""
    out = [w]
    subs = [("yze", "yse"), ("ize", "ise"), ("ization", "isation"),
            ("or", "our"), ("er", "re"), ("eled", "elled"), ("eling", "elling"),
            ("og", "ogue"), ("ense", "ence"), ("gray", "grey"), ("ll", "l"),
            ("sk", "sc"), ("program", "programme")]
    for a, b in subs:
        if a in w:
            out.append(w.replace(a, b))
    if w.endswith("ies"):
        out.append(w[:-3] + "y")
    elif w.endswith("es"):
        out += [w[:-2], w[:-1]]
    elif w.endswith("s") and not w.endswith("ss"):
        out.append(w[:-1])
    seen = []
    for v in out:
        if v not in seen:
            seen.append(v)
    return seen


# --------------------------------------------------------------- reviews
VERDICTS = ("ok", "fixed")


def review_key(level, en, text):
    """How a review line and a table entry are compared: level in lower
    case, fields without surrounding blanks, Unicode in NFC."""
    return tuple(unicodedata.normalize("NFC", f.strip())
                 for f in (level.lower(), en, text))


def read_review(path):
    """A review file (level<TAB>en<TAB>translation after review<TAB>ok|fixed,
    header and # comments allowed) as {review_key: verdict}; {} when the file
    does not exist.  A malformed line raises ValueError naming file:line."""
    review = {}
    if not os.path.exists(path):
        return review
    with open(path, encoding="utf-8-sig") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#") \
                    or line.startswith("level\t"):
                continue
            parts = line.split("\t")
            if len(parts) != 4 or not all(p.strip() for p in parts):
                raise ValueError("%s:%d: want level<TAB>en<TAB>translation"
                                 "<TAB>verdict" % (path, n))
            if parts[0].strip().lower() not in LEVELS:
                raise ValueError("%s:%d: unknown level %r"
                                 % (path, n, parts[0]))
            verdict = parts[3].strip()
            if verdict not in VERDICTS:
                raise ValueError("%s:%d: verdict %r is not ok or fixed"
                                 % (path, n, verdict))
            review[review_key(*parts[:3])] = verdict
    return review


def review_verdict(review, level, en, text):
    """The verdict recorded for this very translation of the entry, or None
    when it was not reviewed (or changed after its review)."""
    return review.get(review_key(level, en, text))
