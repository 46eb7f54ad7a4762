#!/usr/bin/env python3
"""IPA transcriptions for the built-in word lists.

Pipeline for one English entry (a word, a hyphenated compound or a phrase):

1. A whole-entry override from ipa_overrides.tsv wins over everything.
2. Otherwise every word of the entry is transcribed on its own and the results
   are joined by one blank.  For one word the sources are, in order:
   an override for that word, CMUdict (first variant unless the overrides pick
   another), espeak-ng (normalised to ARPAbet first), and for hyphenated
   compounds missing from both, the parts glued into one word.
3. ARPAbet is cleaned up (choose_variant, house_vowels and fix_stress: a
   later primary stress becomes secondary, a secondary stress right before
   the primary is not shown, and a few CMUdict habits are repaired), split
   into syllables by the longest legal onset and written in the house style:
   primary stress ˈ and secondary ˌ before their syllable, no mark on
   one-syllable words.  In the dotted style (the C1 library) syllables are
   separated by dots, a short vowel keeps one following consonant unless the
   next syllable carries the main stress, and only the main stress is marked.

Overrides file format (tab-separated, # starts a comment):
    record      (2)                 pick CMUdict variant 2
    credit      K R EH1 D IH0 T     ARPAbet, goes through the normal pipeline
    bathroom    /ˈbæθˌruːm/         literal IPA; every syllable boundary is
                                    marked by a dot or a stress mark; dots
                                    are removed outside the dotted style

Command line:
    python3 ipa.py WORD...                 print transcriptions
    python3 ipa.py --dots WORD...          dotted style
    python3 ipa.py --arpabet WORD...       show the ARPAbet that was used
    python3 ipa.py --report OUT LIST...    coverage report for word lists
"""

import json
import os
import re
import subprocess
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
CMUDICT_JS = os.path.join(HERE, ".cache", "node_modules",
                          "cmu-pronouncing-dictionary", "index.js")
OVERRIDES_TSV = os.path.join(HERE, "ipa_overrides.tsv")

# --------------------------------------------------------------------------
# ARPAbet -> IPA (house style)

VOWELS = {
    "AA": "ɑː", "AE": "æ", "AH": "ʌ", "AO": "ɔː", "AW": "aʊ", "AY": "aɪ",
    "EH": "ɛ", "ER": "ɜːr", "EY": "eɪ", "IH": "ɪ", "IY": "iː", "OW": "oʊ",
    "OY": "ɔɪ", "UH": "ʊ", "UW": "uː",
}
UNSTRESSED_VOWELS = {"AH": "ə", "ER": "ər"}
CONSONANTS = {
    "B": "b", "CH": "tʃ", "D": "d", "DH": "ð", "F": "f", "G": "ɡ", "HH": "h",
    "JH": "dʒ", "K": "k", "L": "l", "M": "m", "N": "n", "NG": "ŋ", "P": "p",
    "R": "r", "S": "s", "SH": "ʃ", "T": "t", "TH": "θ", "V": "v", "W": "w",
    "Y": "j", "Z": "z", "ZH": "ʒ",
}
# Short (lax) vowels: in the dotted style they keep one following consonant.
LAX = {"IH", "EH", "AE", "AH", "UH"}

_ONSETS2 = """
P R, P L, B R, B L, T R, D R, K R, K L, G R, G L, F R, F L, TH R, SH R,
S P, S T, S K, S W, T W, D W, K W, G W, TH W,
P Y, B Y, F Y, V Y, M Y, K Y, G Y, HH Y
"""
_ONSETS3 = "S P R, S P L, S T R, S K R, S K W, S K Y, S P Y"
# Only medial clusters are ever split, so onsets that occur inside words
# matter: S M, S N, S L, S F start words but inside a word they nearly always
# straddle a morpheme boundary (dis.may, class.mate, sat.is.fy), so they
# are left out.
LEGAL_ONSETS = {()} | {(c,) for c in CONSONANTS if c != "NG"} | {
    tuple(o.split()) for o in (_ONSETS2 + "," + _ONSETS3).split(",") if o.strip()}


def split_phone(p):
    """'EH1' -> ('EH', 1); 'T' -> ('T', None)."""
    if p[-1].isdigit():
        return p[:-1], int(p[-1])
    return p, None


def is_vowel(p):
    return split_phone(p)[0] in VOWELS


def fix_stress(phones):
    """Clean up CMUdict's stress and a few of its habits:
    - keep the first primary stress; later primaries become secondary;
    - drop a secondary stress on the vowel right before the primary one;
    - keep at most one secondary stress before the primary, the nearest;
    - /iː uː/ before an r that closes the syllable are /ɪ ʊ/ (here, poor);
    - drop a secondary stress on a final /iː/ or /oʊ/ (thirty, tomorrow);
    - /uː/ + vowel, which CMUdict writes AH0 W + vowel after a palatal
      (actual, usually), becomes UW0 + vowel;
    - unstressed ER before a vowel is schwa + r, so the r opens the next
      syllable (around: ER0 AW1 N D -> /əˈraʊnd/)."""
    out, seen_primary = [], False
    for n, p in enumerate(phones):
        base, st = split_phone(p)
        if base == "ER" and st == 0 and n + 1 < len(phones) \
                and is_vowel(phones[n + 1]):
            out.extend(["AH0", "R"])
            continue
        if st == 1:
            if seen_primary:
                st = 2
            seen_primary = True
        out.append(base if st is None else "%s%d" % (base, st))
    # before a tautosyllabic r, /iː uː/ are /ɪ ʊ/ (here, ear, poor)
    for i in range(len(out) - 1):
        base, st = split_phone(out[i])
        if base in ("IY", "UW") and out[i + 1] == "R" and (
                i + 2 == len(out) or not is_vowel(out[i + 2])):
            out[i] = {"IY": "IH", "UW": "UH"}[base] + str(st)
    if out and out[-1] in ("IY2", "OW2"):
        out[-1] = out[-1][:-1] + "0"
    # CMUdict writes the /uː/ of actual, usually, tenuous as AH0 W + vowel
    fixed = []
    for i, p in enumerate(out):
        if p == "W" and fixed and fixed[-1] == "AH0" and len(fixed) > 1 \
                and fixed[-2] in ("CH", "JH", "SH", "ZH", "Y") \
                and i + 1 < len(out) and is_vowel(out[i + 1]):
            fixed[-1] = "UW0"
            continue
        fixed.append(p)
    out = fixed
    vowel_idx = [i for i, p in enumerate(out) if is_vowel(p)]
    stresses = [split_phone(out[i])[1] for i in vowel_idx]
    if 1 in stresses:
        k = stresses.index(1)
        # An unmarked stress keeps its full vowel (thirteen /θɜːrˈtiːn/, not
        # /θər-/): digit 3 below means "full vowel, no mark".
        if k > 0 and stresses[k - 1] == 2:
            stresses[k - 1] = 3
        # before the main stress, at most one secondary: the nearest one
        pre = [j for j in range(k) if stresses[j] == 2]
        for j in pre[:-1]:
            stresses[j] = 3
        for i, st in zip(vowel_idx, stresses):
            out[i] = "%s%d" % (split_phone(out[i])[0], st)
    return out


def syllabify(phones, dotted=False):
    """Split ARPAbet phones into syllables: list of (onset, vowel, coda)."""
    vowel_idx = [i for i, p in enumerate(phones) if is_vowel(p)]
    if not vowel_idx:
        raise ValueError("no vowel in %s" % " ".join(phones))
    sylls = []
    onset = phones[:vowel_idx[0]]
    for n, vi in enumerate(vowel_idx):
        if n + 1 < len(vowel_idx):
            cluster = phones[vi + 1:vowel_idx[n + 1]]
            bases = tuple(split_phone(c)[0] for c in cluster)
            cut = len(cluster)
            for k in range(len(cluster) + 1):
                if bases[k:] in LEGAL_ONSETS:
                    cut = k
                    break
            if dotted and cut == 0 and cluster:
                vbase = split_phone(phones[vi])[0]
                next_stress = split_phone(phones[vowel_idx[n + 1]])[1]
                if vbase in LAX and next_stress != 1:
                    cut = 1
            coda, next_onset = cluster[:cut], cluster[cut:]
        else:
            coda, next_onset = phones[vi + 1:], []
        sylls.append((list(onset), phones[vi], list(coda)))
        onset = next_onset
    return sylls


def vowel_ipa(p):
    base, st = split_phone(p)
    if st == 0 and base in UNSTRESSED_VOWELS:
        return UNSTRESSED_VOWELS[base]
    return VOWELS[base]


def arpabet_to_ipa(phones, dotted=False):
    """One word's ARPAbet (list or space-separated string) -> IPA without
    slashes."""
    if isinstance(phones, str):
        phones = phones.split()
    phones = fix_stress(phones)
    sylls = syllabify(phones, dotted)
    multi = len(sylls) > 1
    out = []
    for n, (onset, vowel, coda) in enumerate(sylls):
        st = split_phone(vowel)[1]
        mark = ""
        if multi and st == 1:
            mark = "ˈ"
        elif multi and st == 2 and not dotted:
            mark = "ˌ"
        if dotted and n > 0 and not mark:
            out.append(".")
        out.append(mark)
        out.extend(CONSONANTS[split_phone(c)[0]] for c in onset)
        out.append(vowel_ipa(vowel))
        out.extend(CONSONANTS[split_phone(c)[0]] for c in coda)
    return "".join(out)


# --------------------------------------------------------------------------
# espeak-ng IPA -> ARPAbet

# Longest symbols first.  Values: list of ARPAbet phones; vowels without a
# digit take the stress mark that espeak wrote before them.
_ESPEAK = [
    ("aɪɚ", ["AY", "ER0"]), ("aʊɚ", ["AW", "ER0"]),
    ("ɜːɹ", ["ER"]), ("ɜː", ["ER"]), ("ɜ", ["ER"]), ("ɚɹ", ["ER0"]),
    ("ɚ", ["ER0"]), ("ɝ", ["ER"]),
    ("aɪ", ["AY"]), ("aʊ", ["AW"]), ("eɪ", ["EY"]), ("oʊ", ["OW"]),
    ("ɔɪ", ["OY"]), ("oːɹ", ["AO", "R"]), ("ɔːɹ", ["AO", "R"]),
    ("iə", ["IY", "AH0"]), ("tʃ", ["CH"]), ("dʒ", ["JH"]),
    ("n̩", ["AH0", "N"]), ("l̩", ["AH0", "L"]), ("m̩", ["AH0", "M"]),
    ("iː", ["IY"]), ("uː", ["UW"]), ("ɑː", ["AA"]), ("ɔː", ["AO"]),
    ("oː", ["OW"]), ("ɐ", ["AH0"]), ("ə", ["AH0"]), ("ᵻ", ["IH0"]),
    ("i", ["IY"]), ("ɪ", ["IH"]), ("ɛ", ["EH"]), ("e", ["EH"]), ("æ", ["AE"]),
    ("a", ["AE"]), ("ɑ", ["AA"]), ("ɒ", ["AA"]), ("ɔ", ["AO"]), ("o", ["OW"]),
    ("ʌ", ["AH"]), ("ʊ", ["UH"]), ("u", ["UW"]),
    ("ɹ", ["R"]), ("r", ["R"]), ("ɾ", ["FLAP"]), ("ʔ", ["T"]),
    ("ɫ", ["L"]), ("ɬ", ["L"]), ("x", ["K"]), ("ç", ["HH"]),
    ("θ", ["TH"]), ("ð", ["DH"]), ("ʃ", ["SH"]), ("ʒ", ["ZH"]), ("ŋ", ["NG"]),
    ("ɡ", ["G"]), ("g", ["G"]), ("j", ["Y"]), ("h", ["HH"]),
    ("b", ["B"]), ("d", ["D"]), ("f", ["F"]), ("k", ["K"]), ("l", ["L"]),
    ("m", ["M"]), ("n", ["N"]), ("p", ["P"]), ("s", ["S"]), ("t", ["T"]),
    ("v", ["V"]), ("w", ["W"]), ("z", ["Z"]),
]


def espeak_to_arpabet(ipa, spelling=""):
    """Normalise espeak-ng's IPA for one word into ARPAbet with stress digits.
    A flap becomes D when the spelling has a d and no t, else T."""
    s = re.sub(r"\([a-z-]+\)", "", ipa)            # language switch marks
    s = unicodedata.normalize("NFD", s)
    s = "".join(c for c in s if c not in "\u0303\u02d1-‿ ")  # nasal, half-long
    s = unicodedata.normalize("NFC", s.replace("n\u0329", "n̩")
                              .replace("l\u0329", "l̩").replace("m\u0329", "m̩"))
    out, pending, i = [], 0, 0
    while i < len(s):
        c = s[i]
        if c == "ˈ":
            pending, i = 1, i + 1
            continue
        if c == "ˌ":
            pending, i = 2, i + 1
            continue
        for sym, phones in _ESPEAK:
            if s.startswith(sym, i):
                break
        else:
            raise ValueError("unknown espeak symbol %r in %r" % (c, ipa))
        i += len(sym)
        for p in phones:
            if p == "FLAP":
                low = spelling.lower()
                p = "D" if ("d" in low and "t" not in low) else "T"
            if p in VOWELS:
                p = "%s%d" % (p, pending)
                pending = 0
            elif p[-1].isdigit() and pending:
                p = p[:-1] + str(pending)
                pending = 0
            out.append(p)
    # espeak writes "ɜːɹ" + vowel as ER R V; the R is already in ER
    cleaned = []
    for p in out:
        if p == "R" and cleaned and split_phone(cleaned[-1])[0] == "ER":
            continue
        cleaned.append(p)
    return cleaned


def run_espeak(words):
    """espeak-ng IPA for several words in one call: {word: ipa}."""
    if not words:
        return {}
    words = list(words)
    cmd = ["espeak-ng", "-q", "-v", "en-us", "--ipa"]
    try:
        res = subprocess.run(cmd, input="\n".join(words) + "\n",
                             capture_output=True, text=True, check=True)
        lines = [l.strip() for l in res.stdout.splitlines() if l.strip()]
        if len(lines) == len(words):
            return dict(zip(words, lines))
        out = {}
        for w in words:
            res = subprocess.run(cmd + [w], capture_output=True, text=True,
                                 check=True)
            out[w] = res.stdout.strip()
        return out
    except (OSError, subprocess.CalledProcessError) as e:
        raise RuntimeError("espeak-ng failed (apt-get install espeak-ng): %s"
                           % e)


# --------------------------------------------------------------------------
# Sources

def load_cmudict(path=CMUDICT_JS):
    """{word: [variant phones list, ...]} from the npm package's index.js."""
    if not os.path.exists(path):
        raise FileNotFoundError(
            "%s missing; run: npm install --ignore-scripts --prefix "
            "tools/content/.cache cmu-pronouncing-dictionary" % path)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start = text.index("{", text.index("export const dictionary"))
    flat = json.loads(text[start:].rstrip().rstrip(";"))
    variants = {}
    for key, pron in flat.items():
        m = re.match(r"^(.*)\((\d+)\)$", key)
        word, n = (m.group(1), int(m.group(2))) if m else (key, 1)
        pron = pron.split("#", 1)[0]      # a few carry "# place, irish" notes
        variants.setdefault(word, []).append((n, pron.split()))
    return {w: [p for _, p in sorted(v)] for w, v in variants.items()}


def load_overrides(path=OVERRIDES_TSV):
    """{lower-case entry: value} where value is ('variant', n),
    ('arpabet', [phones]) or ('ipa', text without slashes)."""
    out = {}
    if not os.path.exists(path):
        return out
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            if "\t" not in line:
                raise ValueError("%s:%d: expected en<TAB>value" % (path, lineno))
            en, value = [x.strip() for x in line.split("\t", 1)]
            if " " in en and not value.startswith("/"):
                raise ValueError("%s:%d: a phrase takes a literal /IPA/ "
                                 "override" % (path, lineno))
            m = re.fullmatch(r"\((\d+)\)", value)
            if m:
                out[en.lower()] = ("variant", int(m.group(1)))
            elif value.startswith("/") and value.endswith("/") and len(value) > 2:
                out[en.lower()] = ("ipa", value[1:-1])
            elif re.fullmatch(r"([A-Z]{1,2}[012]?)( [A-Z]{1,2}[012]?)*", value):
                phones = value.split()
                bad = [p for p in phones
                       if split_phone(p)[0] not in VOWELS
                       and split_phone(p)[0] not in CONSONANTS]
                if bad or any(split_phone(p)[1] is None for p in phones
                              if is_vowel(p)):
                    raise ValueError("%s:%d: bad ARPAbet %r" % (path, lineno, value))
                out[en.lower()] = ("arpabet", phones)
            else:
                raise ValueError("%s:%d: cannot read %r" % (path, lineno, value))
    return out


# Endings whose last vowel really is a schwa (focus, famous, pigeon,
# competence, nation): the /ɪ/ variant is not taken for that vowel.
SCHWA_ENDINGS = ("ous", "us", "eon", "ian", "ion", "ium", "ia", "um", "ent",
                 "ence", "ency", "ant", "ance", "ancy", "on", "en", "an",
                 "al", "le", "el", "ure", "ful", "dom", "ment")
# Spellings where General American dictionaries give /ɔː/ rather than /ɑː/
# (cause, awful, caught, cost, coffee, cough, long).
AO_SPELLING = re.compile(r"au|aw|o(f|s|th|ng|ugh)")


def _differs_only(a, b, pairs):
    """b equals a except at >= 1 positions where (a[i], b[i]) is in pairs."""
    if len(a) != len(b):
        return False
    diff = [(x, y) for x, y in zip(a, b) if x != y]
    return bool(diff) and all(d in pairs for d in diff)


def choose_variant(word, variants):
    """CMUdict's first variant, with two exceptions that follow General
    American dictionaries:
    - a variant with /ɪ/ where the first has schwa, and no other change,
      is preferred (credit K R EH1 D AH0 T vs IH0), except for the last
      vowel of endings like -ous, -ion, -ence, and for a schwa before
      n, m, l, r and a vowel (personal);
    - a variant with AO where the first has AA is preferred when the
      spelling is one of the /ɔː/ ones (cause, cost, coffee)."""
    first = variants[0]
    for v in variants[1:]:
        if _differs_only(first, v, {("AH0", "IH0")}):
            changed = [i for i, (a, b) in enumerate(zip(first, v)) if a != b]
            last = max(i for i, p in enumerate(v) if is_vowel(p))
            if last in changed and word.endswith(SCHWA_ENDINGS):
                continue
            # schwa before a sonorant and a vowel stays (personal)
            if any(i + 2 < len(v) and v[i + 1] in ("N", "M", "L", "R")
                   and is_vowel(v[i + 2]) for i in changed):
                continue
            return v
    if AO_SPELLING.search(word):
        ao = {("AA%d" % s, "AO%d" % s) for s in range(3)}
        for v in variants[1:]:
            if _differs_only(first, v, ao):
                return v
    return first


# Final syllables that General American dictionaries give with /ɪ/ where
# CMUdict often has schwa: pocket, limit, solid, crisis, honest, wanted.
FULL_I_ENDING = re.compile(r"([^aeiouy]et|it|id|ic|ish|age|est|ist|sis|ted|ded)$")


def house_vowels(word, phones):
    """Two spelling-guided vowel fixes on a CMUdict pronunciation:
    - the final unstressed vowel of the endings in FULL_I_ENDING is /ɪ/;
    - the re-/pre- prefix before a consonant is /rɪ/, /prɪ/, not /riː/
      (remove, prepare); the few words with a stressed-sense prefix
      (recycle) are listed in the overrides."""
    phones = list(phones)
    vowels = [i for i, p in enumerate(phones) if is_vowel(p)]
    if len(vowels) > 1 and FULL_I_ENDING.search(word):
        last = vowels[-1]
        if phones[last] == "AH0" and last + 1 < len(phones):
            phones[last] = "IH0"
    for prefix in (["R"], ["P", "R"]):
        n = len(prefix)
        if phones[:n] == prefix and len(phones) > n + 2 \
                and phones[n] == "IY0" and not is_vowel(phones[n + 1]) \
                and word.startswith(("re", "pre")):
            phones[n] = "IH0"
    return phones


def literal_style(ipa, dotted):
    """A literal override marks every syllable boundary, by a dot or a stress
    mark (/ˈbæθ.ˌruːm/ or /ˈbæθˌruːm/ are both fine).  The plain style drops
    the dots; the dotted style keeps them and, like the generated forms,
    shows only the main stress, so a secondary mark becomes a dot."""
    if not dotted:
        return ipa.replace(".", "")
    words = []
    for w in ipa.split(" "):
        w = re.sub(r"\.?ˌ", ".", w)
        words.append(w[1:] if w.startswith(".") else w)
    return " ".join(words)


class Transcriber:
    def __init__(self, cmudict=None, overrides=None, use_espeak=True):
        self.cmu = load_cmudict() if cmudict is None else cmudict
        self.overrides = load_overrides() if overrides is None else overrides
        self.use_espeak = use_espeak
        self.espeak_cache = {}
        self.sources = {}     # word -> source used last time

    # -- one word -----------------------------------------------------------
    def word_phones(self, word):
        """(phones, source) for one word (no blanks), or (ipa_literal,
        'override-ipa')."""
        key = word.lower()
        ov = self.overrides.get(key)
        if ov and ov[0] == "ipa":
            return ov[1], "override"
        if ov and ov[0] == "arpabet":
            return ov[1], "override"
        if key in self.cmu:
            variants = self.cmu[key]
            if ov and ov[0] == "variant":
                if ov[1] > len(variants):
                    raise ValueError("%s has no CMUdict variant %d" % (word, ov[1]))
                return house_vowels(key, variants[ov[1] - 1]), "cmudict-variant"
            return house_vowels(key, choose_variant(key, variants)), "cmudict"
        if "-" in key:
            parts = [p for p in key.split("-") if p]
            if all(p in self.cmu or p in self.overrides for p in parts):
                phones = []
                for p in parts:
                    ph, _ = self.word_phones(p)
                    if isinstance(ph, str):
                        break
                    phones.extend(ph)
                else:
                    return phones, "cmudict"
        if not self.use_espeak:
            raise KeyError(word)
        if key not in self.espeak_cache:
            self.espeak_cache.update(run_espeak([key]))
        return espeak_to_arpabet(self.espeak_cache[key], key), "espeak"

    def prefetch_espeak(self, entries):
        """One espeak-ng call for every word the dictionary lacks."""
        missing = set()
        for e in entries:
            if e.lower() in self.overrides:
                continue
            for w in e.split():
                k = w.lower()
                if k in self.overrides or k in self.cmu:
                    continue
                if "-" in k and all(p in self.cmu or p in self.overrides
                                    for p in k.split("-") if p):
                    continue
                missing.add(k)
        if self.use_espeak:
            todo = sorted(missing - set(self.espeak_cache))
            self.espeak_cache.update(run_espeak(todo))
        return missing

    def word(self, word, dotted=False):
        phones, source = self.word_phones(word)
        self.sources[word.lower()] = source
        if isinstance(phones, str):
            return literal_style(phones, dotted)
        return arpabet_to_ipa(phones, dotted)

    # -- one entry ------------------------------------------------------------
    def entry(self, text, dotted=False):
        """Transcription of a list entry, with slashes."""
        ov = self.overrides.get(text.lower())
        if ov and " " in text and ov[0] == "ipa":
            return "/%s/" % literal_style(ov[1], dotted)
        return "/%s/" % " ".join(self.word(w, dotted) for w in text.split())

    def entry_sources(self, text):
        """Source of each word of an entry after entry() ran."""
        if " " in text and text.lower() in self.overrides:
            return ["override"]
        return [self.sources.get(w.lower(), "?") for w in text.split()]


# --------------------------------------------------------------------------
# Report

def read_list(path):
    with open(path, encoding="utf-8") as f:
        return [l.strip() for l in f if l.strip()]


def report(tr, lists):
    """Coverage and review report for {level: [entries]} -> text."""
    all_entries = [e for lv in lists for e in lists[lv]]
    tr.prefetch_espeak(all_entries)
    word_src, entry_src = {}, {}
    espeak_words, variant_words, double_primary = {}, {}, {}
    lines = []
    for lv, entries in lists.items():
        for e in entries:
            tr.entry(e, dotted=(lv == "c1"))
            srcs = tr.entry_sources(e)
            for w, s in zip(e.split(), srcs):
                word_src[s] = word_src.get(s, 0) + 1
                k = w.lower()
                if s == "espeak":
                    espeak_words[k] = tr.entry(w)
                if s == "cmudict" and k in tr.cmu and len(tr.cmu[k]) > 1:
                    variant_words[k] = lv
                if s in ("cmudict", "cmudict-variant") and k in tr.cmu:
                    ph, _ = tr.word_phones(k)
                    if sum(1 for p in ph if p.endswith("1")) > 1:
                        double_primary[k] = tr.entry(w)
            kind = ("override" if "override" in srcs or "cmudict-variant" in srcs
                    else "espeak" if "espeak" in srcs else "cmudict")
            entry_src[kind] = entry_src.get(kind, 0) + 1
    n = len(all_entries)
    phrases = sum(1 for e in all_entries if " " in e)
    lines.append("IPA coverage for %d entries (%d phrases) in %s"
                 % (n, phrases, ", ".join("%s=%d" % (k, len(v))
                                          for k, v in lists.items())))
    lines.append("")
    lines.append("Entries by source (an entry counts as override if any of its "
                 "words was overridden or had its CMUdict variant chosen by hand, "
                 "as espeak if any word came from espeak-ng):")
    for k in ("cmudict", "override", "espeak"):
        lines.append("  %-10s %5d  (%.1f%%)" % (k, entry_src.get(k, 0),
                                                100.0 * entry_src.get(k, 0) / max(n, 1)))
    lines.append("Words by source (each word of a phrase counted):")
    for k in ("cmudict", "cmudict-variant", "override", "espeak"):
        lines.append("  %-16s %5d" % (k, word_src.get(k, 0)))
    lines.append("")
    lines.append("Words from espeak-ng (%d) - check these by hand:" % len(espeak_words))
    for w in sorted(espeak_words):
        lines.append("  %-24s %s" % (w, espeak_words[w]))
    lines.append("")
    changed = {}
    for lv, entries in lists.items():
        for e in entries:
            for w in e.split():
                k = w.lower()
                if k in tr.cmu and k not in tr.overrides and k not in changed:
                    raw = "/%s/" % arpabet_to_ipa(tr.cmu[k][0])
                    if raw != tr.entry(w):
                        changed[k] = "%s -> %s" % (raw, tr.entry(w))
    lines.append("Words whose CMUdict variant or vowels were changed by the "
                 "automatic rules (%d):" % len(changed))
    for w in sorted(changed):
        lines.append("  %-24s %s" % (w, changed[w]))
    lines.append("")
    lines.append("Words with several CMUdict variants and no hand decision "
                 "(%d); * marks the one used (the first unless a rule picked "
                 "the /ɪ/ or /ɔː/ one):" % len(variant_words))
    for w in sorted(variant_words):
        chosen = choose_variant(w, tr.cmu[w])
        alts = ["%s/%s/" % ("*" if v is chosen else "", arpabet_to_ipa(v))
                for v in tr.cmu[w]]
        lines.append("  %-24s %s" % (w, "  ".join(alts)))
    lines.append("")
    lines.append("Words with two primary stresses in CMUdict, later one made "
                 "secondary (%d):" % len(double_primary))
    for w in sorted(double_primary):
        lines.append("  %-24s %s" % (w, double_primary[w]))
    return "\n".join(lines) + "\n"


def main(argv):
    import argparse
    ap = argparse.ArgumentParser(description="English -> IPA (house style)")
    ap.add_argument("--dots", action="store_true", help="dotted (C1) style")
    ap.add_argument("--arpabet", action="store_true",
                    help="also print the ARPAbet used")
    ap.add_argument("--report", metavar="OUT",
                    help="write a coverage report for the given list files")
    ap.add_argument("items", nargs="*", help="words/phrases, or list files with --report")
    args = ap.parse_args(argv)
    tr = Transcriber()
    if args.report:
        lists = {}
        for path in args.items:
            lv = os.path.splitext(os.path.basename(path))[0]
            lists[lv] = read_list(path)
        text = report(tr, lists)
        with open(args.report, "w", encoding="utf-8") as f:
            f.write(text)
        sys.stdout.write(text.split("\n\nWords from espeak")[0] + "\n")
        return 0
    for item in args.items:
        line = "%s\t%s" % (item, tr.entry(item, args.dots))
        if args.arpabet:
            line += "\t" + " | ".join(
                " ".join(p) if not isinstance(p, str) else "/%s/" % p
                for p in (tr.word_phones(w)[0] for w in item.split()))
            line += "\t" + ",".join(tr.entry_sources(item))
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
