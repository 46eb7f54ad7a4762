#!/usr/bin/env python3
"""Check the built-in word libraries in ui/data/libraries and the translation
tables in ui/data/translations.

    python3 tools/content/validate.py [--dir DIR] [--translations DIR] [--complete]

Each of a1.tsv ... c2.tsv must have the header "en<TAB>ru<TAB>tr", the fixed
number of entries and first entry, no empty field, English text unique across
all files ignoring case, and well-formed English, Russian and IPA fields
(Russian: the words in YO_WORDS are spelled with ё).
In c1.tsv every syllable boundary of a word is marked, by a dot or by the
stress mark that opens the syllable (/ˈæn.əl.aɪz/, /əˈbjuːs/); elsewhere
there are no dots.  A verb of over-, under-, out- or re- "again" (its
Russian is a verb) is not stressed on the prefix (oversee /ˌoʊvərˈsiː/).
Every translation table <code>/<level>.tsv that exists is checked against
its library: header, entries, English, separators, length, the language's
script and a few fixed entries (see README.md); a missing table is listed
in the summary, and is a fault only with --complete.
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


# A verb made with over-, under- or out- is stressed on the verb (oversee
# /ˌoʊvərˈsiː/, undertake), its noun on the prefix (an overview, the
# outcome); so is a verb with re- "again" (rethink /riːˈθɪŋk/).  CMUdict
# often gives such a verb the noun's stress.  An entry is a verb when its
# first Russian sense holds an infinitive; re- counts as the prefix only
# before a stressed /riː/ and a consonant (not realize, rescue, recognize).
STEM_PREFIXES = ("over", "under", "out")
# Verbs that keep the stress on the prefix in American English.
PREFIX_STRESS_VERBS = {"outline", "output", "outsource", "underline", "recap"}
_INFINITIVE = re.compile(r"(?:ть|ти|чь)(?:ся|сь)?$")
# Words with an infinitive's ending that are not verbs, besides the nouns in
# -сть, -ости (часть, радость, новости) and the numerals in -дцать; of the
# words in -сть only these are verbs.
NOT_INFINITIVES = set("""мать печать кровать благодать память пять шесть
    девять десять опять почти кстати эти сеть нить путь суть ртуть треть
    смерть дети сети гости дочь ночь речь печь совести тяжести""".split())
STH_INFINITIVES = set("класть красть украсть сесть упасть попасть съесть"
                      .split())


def is_infinitive(word):
    w = word.lower()
    if w in NOT_INFINITIVES or not _INFINITIVE.search(w) \
            or w.endswith(("ости", "дцать")):
        return False
    return not w.endswith("сть") or w in STH_INFINITIVES


def first_sense_is_verb(ru):
    """True when the first sense of a Russian translation holds a verb in
    the infinitive (подрывать; частично совпадать, пересекаться)."""
    first = re.split(r"[,;] ", ru, maxsplit=1)[0]
    first = re.sub(r"\([^)]*\)", " ", first)
    return any(is_infinitive(w) for w in re.findall(r"[а-яёА-ЯЁ]+", first))


def check_prefix_verb_stress(en, ru, tr):
    """A verb of over-, under-, out- or re- "again" stressed on the prefix."""
    word = en.lower()
    inner = tr[1:-1] if len(tr) > 2 else ""
    if not word.isalpha() or word in PREFIX_STRESS_VERBS \
            or not inner.startswith(PRIMARY):
        return []
    prefix = next((p for p in STEM_PREFIXES if word.startswith(p)), None)
    if prefix is not None:
        prefixed = len(word) - len(prefix) >= 2
    else:
        try:
            toks = [t for t in tokenize_ipa(inner)
                    if t not in (DOT, SECONDARY)]
        except ValueError:
            return []          # check_tr reports it
        prefixed = word.startswith("re") and toks[1:3] == ["r", "iː"] \
            and len(toks) > 3 and toks[3] not in IPA_VOWELS
    if not prefixed or not first_sense_is_verb(ru):
        return []
    return ["the verb %r is stressed on its prefix like a noun (%s); stress "
            "the verb (oversee /ˌoʊvərˈsiː/) or list it in "
            "PREFIX_STRESS_VERBS" % (en, tr)]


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


def read_lines(path, report):
    """The lines of a UTF-8, LF-only text file, or None when it can't be
    read; byte order mark, CR and a missing final newline are reported."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        report(0, "cannot read: %s" % e.strerror)
        return None
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        report(0, "not UTF-8 (%s)" % e.reason)
        return None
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
    return lines


def validate(directory):
    """-> (problems as 'file:line: text' strings, summary dict).  The summary
    also holds "english": {level: English of each entry, in order}."""
    problems = []
    seen = {}            # lower-case English -> "file:line"
    stats = {"entries": 0, "phrases": 0, "files": 0, "english": {}}
    for level, count, first in LEVELS:
        name = level + ".tsv"
        path = os.path.join(directory, name)

        def report(line, text):
            problems.append("%s:%d: %s" % (name, line, text))

        lines = read_lines(path, report)
        if lines is None:
            continue
        stats["files"] += 1
        if not lines or lines[0] != HEADER:
            report(1, "header must be %r, found %r"
                   % (HEADER, lines[0] if lines else ""))
        body = lines[1:]
        stats["english"][level] = [line.split("\t")[0] for line in body]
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
            if en.strip() and ru.strip() and tr.strip():
                for p in check_prefix_verb_stress(en, ru, tr):
                    report(n, p)
    return problems, stats


# ----------------------------------------------------------- translations
# ui/data/translations/<code>/<level>.tsv: "en<TAB>translation", then one
# line per library entry, in library order, with the same English text.
TRANSLATIONS_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "ui", "data",
                                                 "translations"))
LANGUAGES = ["ua", "pl", "de", "fr", "es", "pt", "it", "tr", "ar", "zh", "ja",
             "ko", "vi"]
LANGUAGE_NAMES = {
    "ua": "Ukrainian", "pl": "Polish", "de": "German", "fr": "French",
    "es": "Spanish", "pt": "Portuguese", "it": "Italian", "tr": "Turkish",
    "ar": "Arabic", "zh": "Chinese", "ja": "Japanese", "ko": "Korean",
    "vi": "Vietnamese"}
TR_HEADER = "en\ttranslation"
TR_MAX = 50
# How senses are joined; ", " unless listed.
SEPARATORS = {"zh": "，", "ja": "、", "ar": "، "}
SEPARATOR_MARKS = set(",，、،")
FIXED = {
    # (code, English): the translation, exactly
    ("es", "I"): "yo",
    ("de", "airport"): "Flughafen",
    ("fr", "agree"): "être d'accord",
    ("ja", "I"): "私",
    ("ua", "I"): "я",
}
ZH_TRADITIONAL_TXT = os.path.join(HERE, "zh-traditional.txt")

DIGITS = set("0123456789")


def _cased(lower):
    return set(lower) | set(lower.upper())


_ASCII = "abcdefghijklmnopqrstuvwxyz"
# Latin letters per language: the basic 26 (loanwords) and the language's own
# diacritics.  Vietnamese: every vowel with every tone mark, and đ.
_VI_VOWELS = "aăâeêioôơuưy"
_VI_TONES = ["", "\u0300", "\u0301", "\u0309", "\u0303", "\u0323"]
LATIN_LETTERS = {
    "pl": _cased(_ASCII + "ąćęłńóśźż"),
    "de": _cased(_ASCII + "äöü") | {"ß", "ẞ"},
    "fr": _cased(_ASCII + "àâæçéèêëîïôœùûüÿ"),
    "es": _cased(_ASCII + "áéíóúüñ"),
    "pt": _cased(_ASCII + "áâãàçéêíóôõú"),
    "it": _cased(_ASCII + "àèéìíîòóùú"),
    "tr": _cased(_ASCII + "çğöşüâîû") | {"ı", "İ"},
    "vi": _cased(_ASCII + "đ" + "".join(
        unicodedata.normalize("NFC", v + t)
        for v in _VI_VOWELS for t in _VI_TONES)),
}
UA_LETTERS = _cased("абвгґдеєжзиіїйклмнопрстуфхцчшщьюя")
RUSSIAN_ONLY = _cased("ыэъё")
# Arabic letters (hamza ... yeh), harakat, superscript alef, and the tatweel
# that marks a clitic (بـ, ـه) at the edge of a word, never inside one.
TATWEEL = "\u0640"
AR_LETTERS = ({chr(c) for c in range(0x0621, 0x063B)}
              | {chr(c) for c in range(0x0641, 0x0653)} | {"\u0670", TATWEEL})
AR_DIGITS = {chr(c) for c in range(0x0660, 0x066A)}
# Hiragana, katakana, the long-vowel mark and the iteration marks
JA_KANA = ({chr(c) for c in range(0x3041, 0x3097)}
           | {chr(c) for c in range(0x30A1, 0x30FB)} | set("ー々ゝゞヽヾ"))
# Punctuation a translation may use besides its separator: ! ? and the
# ellipsis or wave dash that stand for "something" (在……之后, 〜について).
PUNCTUATION = {code: set("'’-.!?…()") for code in LATIN_LETTERS}
PUNCTUATION["es"] |= set("¡¿")
PUNCTUATION.update({
    "ua": set("'’-"),
    "ar": set("-()!؟"),
    "zh": set("…（）！？·"),
    "ja": set("〜…（）！？・"),
    "ko": set("-()!?…~"),
})


def _script(c):
    """A rough script name for one character."""
    o = ord(c)
    name = unicodedata.name(c, "")
    if 0x4E00 <= o <= 0x9FFF or 0x3400 <= o <= 0x4DBF or 0x20000 <= o <= 0x2FA1F \
            or 0xF900 <= o <= 0xFAFF:
        return "Han"
    if 0x3041 <= o <= 0x309F or 0x30A0 <= o <= 0x30FF or 0x31F0 <= o <= 0x31FF \
            or 0xFF66 <= o <= 0xFF9F:
        return "kana"
    if 0xAC00 <= o <= 0xD7A3 or 0x1100 <= o <= 0x11FF or 0x3130 <= o <= 0x318F:
        return "Hangul"
    for script in ("LATIN", "CYRILLIC", "ARABIC"):
        if script in name:
            return script.capitalize()
    return None


_traditional = None


def zh_traditional(path=ZH_TRADITIONAL_TXT):
    """The traditional-only characters listed in zh-traditional.txt."""
    global _traditional
    if _traditional is None or path != ZH_TRADITIONAL_TXT:
        chars = set()
        with open(path, encoding="utf-8") as f:
            for line in f:
                if not line.startswith("#"):
                    chars |= set(line.strip())
        if path != ZH_TRADITIONAL_TXT:
            return chars
        _traditional = chars
    return _traditional


_allowed = {}


def allowed_chars(code):
    """Every character the common case of a language uses, for a quick
    first pass; anything else goes through the full check below."""
    if code not in _allowed:
        chars = DIGITS | PUNCTUATION[code] | set(SEPARATORS.get(code, ", "))
        if code in LATIN_LETTERS:
            chars |= LATIN_LETTERS[code] | {" "}
        elif code == "ua":
            chars |= UA_LETTERS | {" "}
        elif code == "ar":
            chars |= AR_LETTERS | AR_DIGITS | {" "}
        elif code in ("zh", "ja"):
            han = {chr(c) for c in range(0x4E00, 0xA000)}
            chars |= (han - zh_traditional() if code == "zh" else han | JA_KANA)
        elif code == "ko":
            chars |= {chr(c) for c in range(0xAC00, 0xD7A4)} | {" "}
        _allowed[code] = frozenset(chars)
    return _allowed[code]


def script_problems(code, text):
    """Characters outside the language's script, grouped into messages."""
    if set(text) <= allowed_chars(code):
        return []
    lang = LANGUAGE_NAMES[code]
    sep = set(SEPARATORS.get(code, ", "))
    bad = {}          # message -> characters

    def flag(what, c):
        bad.setdefault(what, []).append(c)

    for c in text:
        if c in DIGITS or c in sep or c in PUNCTUATION[code] \
                or c in SEPARATOR_MARKS:      # the separator check has those
            continue
        if c == " ":
            if code in ("zh", "ja"):
                flag("blank in %s" % lang, c)
            continue
        script = _script(c)
        if code in LATIN_LETTERS:
            if c in LATIN_LETTERS[code]:
                continue
            if script == "Latin":
                flag("letter not used in %s" % lang, c)
                continue
        elif code == "ua":
            if c in UA_LETTERS:
                continue
            if c in RUSSIAN_ONLY:
                flag("Russian letter in Ukrainian", c)
                continue
            if script == "Cyrillic":
                flag("Cyrillic letter not used in Ukrainian", c)
                continue
        elif code == "ar":
            if c in AR_LETTERS or c in AR_DIGITS:
                continue
            if script == "Arabic":
                flag("Arabic-script character not used in Arabic", c)
                continue
        elif code == "zh":
            if script == "Han":
                if c in zh_traditional():
                    flag("traditional character in Chinese", c)
                continue
        elif code == "ja":
            if script == "Han" or c in JA_KANA:
                continue
            if script == "kana":
                flag("half-width or small-block kana in Japanese", c)
                continue
        elif code == "ko":
            if "HANGUL SYLLABLE" in unicodedata.name(c, ""):
                continue
        if script == "Cyrillic":
            flag("Cyrillic letter in %s" % lang, c)
        elif script in ("Latin", "Han", "kana", "Hangul", "Arabic"):
            flag("%s %s in %s" % (script, "letter" if script in (
                "Latin", "Arabic") else "character", lang), c)
        elif c.isdigit():
            flag("digit other than 0-9 in %s" % lang, c)
        else:
            flag("character not allowed in %s" % lang, c)
    out = []
    for what, chars in bad.items():
        shown = " ".join(dict.fromkeys(repr(c) if not c.isalpha() else c
                                       for c in chars))
        out.append("%s: %s" % (what, shown))
    return out


_clean = {}


def clean_pattern(code):
    """A regular expression that only well-formed translations match: the
    common case, so that most entries skip the detailed checks."""
    if code not in _clean:
        sep = SEPARATORS.get(code, ", ")
        chars = sorted(allowed_chars(code) - set(sep) - {" ", TATWEEL})
        ranges, start = [], None
        for i, c in enumerate(chars):
            if start is None:
                start = c
            if i + 1 == len(chars) or ord(chars[i + 1]) != ord(c) + 1:
                ranges.append(re.escape(start) if start == c else
                              "%s-%s" % (re.escape(start), re.escape(c)))
                start = None
        cls = "[%s]+" % "".join(ranges)
        sense = cls if code in ("zh", "ja") else "%s(?: %s)*" % (cls, cls)
        _clean[code] = re.compile("%s(?:%s%s)*" % (sense, re.escape(sep), sense))
    return _clean[code]


def check_translation(code, text):
    """Problems with one translation (not empty; the caller checks that)."""
    if len(text) <= TR_MAX and clean_pattern(code).fullmatch(text):
        return []
    problems = []
    sep = SEPARATORS.get(code, ", ")
    mark = sep.strip()
    if len(text) > TR_MAX:
        problems.append("longer than %d characters (%d)" % (TR_MAX, len(text)))
    if text != text.strip() or "  " in text:
        problems.append("leading, trailing or double blanks")
    foreign = sorted(c for c in set(text) & SEPARATOR_MARKS if c != mark)
    if foreign:
        problems.append("separator %s; %s senses are joined by %r"
                        % (" ".join(repr(c) for c in foreign),
                           LANGUAGE_NAMES[code], sep))
    core = text.strip()
    parts = [p.strip() for p in core.split(mark)]
    if core.startswith(mark) or core.endswith(mark):
        problems.append("leading or trailing separator")
    elif any(not p for p in parts):
        problems.append("doubled separator")
    elif len(parts) > 1 and core != sep.join(parts) and not foreign:
        problems.append("senses must be joined by %r" % sep)
    problems.extend(script_problems(code, text))
    if code == "ar" and re.search(r"[^\s%s]%s+[^\s%s]" % (mark, TATWEEL, mark),
                                  text):
        problems.append("tatweel inside a word")
    return problems


def validate_translations(directory, english, complete=False):
    """Check every <code>/<level>.tsv under directory against the libraries'
    English ({level: [en, ...]}; a level missing there is not compared).
    -> (problems, stats).  A missing table is a fault only when complete."""
    problems = []
    stats = {"tables": 0, "entries": 0, "missing": []}
    for code in LANGUAGES:
        for level, count, _ in LEVELS:
            name = "%s/%s.tsv" % (code, level)
            path = os.path.join(directory, code, level + ".tsv")

            def report(line, text):
                problems.append("%s:%d: %s" % (name, line, text))

            if not os.path.exists(path):
                stats["missing"].append((code, level))
                if complete:
                    report(0, "missing")
                continue
            lines = read_lines(path, report)
            if lines is None:
                continue
            stats["tables"] += 1
            if not lines or lines[0] != TR_HEADER:
                report(1, "header must be %r, found %r"
                       % (TR_HEADER, lines[0] if lines else ""))
            body = lines[1:]
            lib = english.get(level)
            if lib is not None and len(body) != len(lib):
                report(len(lines), "%d entries, the %s library has %d"
                       % (len(body), level.upper(), len(lib)))
            for n, line in enumerate(body, start=2):
                fields = line.split("\t")
                if len(fields) != 2:
                    report(n, "%d fields, expected 2 (en, translation); "
                           "no tab inside a translation" % len(fields))
                    continue
                en, text = fields
                if lib is not None and n - 2 < len(lib) and en != lib[n - 2]:
                    report(n, "English %r, the library has %r here"
                           % (en, lib[n - 2]))
                if not text.strip():
                    report(n, "empty translation")
                    continue
                stats["entries"] += 1
                for p in check_translation(code, text):
                    report(n, "%s in %r" % (p, text) if ":" not in p
                           else "%s (in %r)" % (p, text))
                want = FIXED.get((code, en))
                if want is not None and text != want:
                    report(n, "translation of %r must be %r, found %r"
                           % (en, want, text))
    return problems, stats


def missing_summary(missing):
    """'it, ko all; ar c1 c2' from [(code, level), ...]."""
    by_code = {}
    for code, level in missing:
        by_code.setdefault(code, []).append(level)
    whole = [c for c in LANGUAGES if len(by_code.get(c, [])) == len(LEVELS)]
    part = ["%s %s" % (c, " ".join(by_code[c])) for c in LANGUAGES
            if c in by_code and c not in whole]
    out = []
    if whole:
        out.append("%s all" % " ".join(whole))
    return "; ".join(out + part)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--dir", default=DEFAULT_DIR,
                    help="directory holding a1.tsv ... c2.tsv (default: %(default)s)")
    ap.add_argument("--translations", metavar="DIR",
                    help="directory holding <code>/<level>.tsv (default: "
                    "'translations' beside --dir)")
    ap.add_argument("--complete", action="store_true",
                    help="every one of the %d translation tables must exist"
                    % (len(LANGUAGES) * len(LEVELS)))
    args = ap.parse_args(argv)
    trdir = args.translations or os.path.join(os.path.dirname(
        os.path.abspath(args.dir)), "translations")
    problems, stats = validate(args.dir)
    tr_problems, tr_stats = validate_translations(trdir, stats["english"],
                                                  args.complete)
    problems += tr_problems
    if problems:
        for p in problems:
            print(p)
        print("FAILED: %d problem(s) in %s, %s" % (len(problems), args.dir,
                                                   trdir), file=sys.stderr)
        return 1
    missing = tr_stats["missing"]
    print("OK: %d files, %d entries, %d phrases; %d of %d translation tables, "
          "%d translations%s; all checks passed"
          % (stats["files"], stats["entries"], stats["phrases"],
             tr_stats["tables"], len(LANGUAGES) * len(LEVELS),
             tr_stats["entries"],
             ", missing: " + missing_summary(missing) if missing else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
