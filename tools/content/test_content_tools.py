#!/usr/bin/env python3
"""Tests for ipa.py, validate.py and the cross-check:
python3 tools/content/test_content_tools.py

The conversion tests feed ARPAbet directly and need no downloads; the few
that read the real CMUdict are skipped when tools/content/.cache lacks it.
"""

import io
import os
import shutil
import sys
import tempfile
import unicodedata
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import crosscheck  # noqa: E402
import dictd       # noqa: E402
import ipa         # noqa: E402
import validate    # noqa: E402


class ArpabetToIpa(unittest.TestCase):
    CASES = [
        # ARPAbet, dotted style, expected
        ("AY1", False, "aɪ"),                                  # I
        ("EH1 R P AO2 R T", False, "ˈɛrˌpɔːrt"),               # airport
        ("AH0 G R IY1", False, "əˈɡriː"),                      # agree
        ("IH2 N V EH1 S T M AH0 N T", False, "ɪnˈvɛstmənt"),   # investment
        ("IH0 F EH1 M ER0 AH0 L", False, "ɪˈfɛmərəl"),         # ephemeral
        ("AE1 N AH0 L AY2 Z", True, "ˈæn.əl.aɪz"),             # analyze, C1
        ("AE1 N AH0 L AY2 Z", False, "ˈænəˌlaɪz"),
        # a short vowel does not take the onset of the main-stress syllable
        ("IH0 F EH1 M ER0 AH0 L", True, "ɪˈfɛm.ər.əl"),
        ("IH2 N V EH1 S T M AH0 N T", True, "ɪnˈvɛst.mənt"),
        # long vowel: plain longest onset, also dotted
        ("M IY1 T IH0 NG", True, "ˈmiː.tɪŋ"),
        ("EH1 K S T R AH0", True, "ˈɛk.strə"),
        # two primary stresses: the later one becomes secondary
        ("AW1 T S AY1 D", False, "ˈaʊtˌsaɪd"),
        ("EH1 N JH AH0 N IH1 R", False, "ˈɛndʒəˌnɪr"),
        # secondary right before the primary is dropped, further away kept
        ("IH2 N F ER0 M EY1 SH AH0 N", False, "ˌɪnfərˈmeɪʃən"),
        # medial s+nasal/l/f straddles a morpheme boundary, s+stop does not
        ("S AE2 T IH0 S F AE1 K SH AH0 N", False, "ˌsætɪsˈfækʃən"),
        ("K L AE1 S M EY2 T", False, "ˈklæsˌmeɪt"),
        ("M IH0 S T EY1 K", False, "mɪˈsteɪk"),
        # stressed and unstressed r-coloured vowel, no mark on one syllable
        ("B ER1 D", False, "bɜːrd"),
        ("W AO1 T ER0", False, "ˈwɔːtər"),
        ("HH ER1 IY0", True, "ˈhɜːr.iː"),
        # CMUdict habits cleaned up
        ("ER0 AW1 N D", False, "əˈraʊnd"),                     # r opens
        ("TH ER1 T IY2", False, "ˈθɜːrtiː"),                   # final IY2
        ("HH IY1 R", False, "hɪr"),                            # IY before r
        ("P UW1 R", False, "pʊr"),
        ("HH IY1 R OW0", False, "ˈhiːroʊ"),                    # r + vowel
        ("AE1 K CH AH0 W AH0 L", False, "ˈæktʃuːəl"),          # AH0 W
        ("IH2 N T ER2 P R IH0 T EY1 SH AH0 N", False, "ɪnˌtɜːrprɪˈteɪʃən"),
        ("TH ER2 T IY1 N", False, "θɜːrˈtiːn"),   # dropped mark, full vowel
    ]

    def test_table(self):
        for arpa, dotted, want in self.CASES:
            with self.subTest(arpa=arpa, dotted=dotted):
                self.assertEqual(ipa.arpabet_to_ipa(arpa, dotted), want)

    def test_every_output_symbol_passes_the_validator(self):
        # Drift between the converter's table and the validator's inventory
        # would let bad data through or reject good data.
        for v in ipa.VOWELS:
            for st in "012":
                for c in ipa.CONSONANTS:
                    other = ["AH0"] if st == "1" else ["EY1"]
                    word = ipa.arpabet_to_ipa([c, v + st, c] + other + [c])
                    with self.subTest(word=word):
                        self.assertEqual(validate.check_ipa_word(word, False), [])


class VariantAndVowelChoice(unittest.TestCase):
    VARIANTS = [
        # word, CMUdict variants, index of the one to use
        ("credit", ["K R EH1 D AH0 T", "K R EH1 D IH0 T"], 1),
        ("analysis", ["AH0 N AE1 L AH0 S AH0 S", "AH0 N AE1 L IH0 S IH0 S"], 1),
        ("focus", ["F OW1 K AH0 S", "F OW1 K IH0 S"], 0),        # -us
        ("capital", ["K AE1 P AH0 T AH0 L", "K AE1 P IH0 T AH0 L"], 1),
        ("finance", ["F AH0 N AE1 N S", "F IH0 N AE1 N S"], 0),  # before n+V
        ("record", ["R AH0 K AO1 R D", "R EH1 K ER0 D"], 0),
        ("coffee", ["K AA1 F IY0", "K AO1 F IY0"], 1),
        ("doctor", ["D AA1 K T ER0", "D AO1 K T ER0"], 0),
    ]

    def test_variant_table(self):
        for word, variants, want in self.VARIANTS:
            with self.subTest(word=word):
                vs = [v.split() for v in variants]
                self.assertIs(ipa.choose_variant(word, vs), vs[want])

    VOWELS = [
        # word, CMUdict, after the spelling-guided fixes
        ("pocket", "P AA1 K AH0 T", "P AA1 K IH0 T"),
        ("crisis", "K R AY1 S AH0 S", "K R AY1 S IH0 S"),
        ("wanted", "W AO1 N T AH0 D", "W AO1 N T IH0 D"),
        ("quiet", "K W AY1 AH0 T", "K W AY1 AH0 T"),
        ("famous", "F EY1 M AH0 S", "F EY1 M AH0 S"),
        ("remove", "R IY0 M UW1 V", "R IH0 M UW1 V"),
        ("prepare", "P R IY0 P EH1 R", "P R IH0 P EH1 R"),
        ("reaction", "R IY0 AE1 K SH AH0 N", "R IY0 AE1 K SH AH0 N"),
    ]

    def test_vowel_table(self):
        for word, cmu, want in self.VOWELS:
            with self.subTest(word=word):
                self.assertEqual(ipa.house_vowels(word, cmu.split()), want.split())


class EspeakNormalisation(unittest.TestCase):
    CASES = [
        # espeak-ng output, spelling, expected house IPA
        ("ɐɡɹˈiː", "agree", "əˈɡriː"),
        ("ˈɛɹpoːɹt", "airport", "ˈɛrpɔːrt"),
        ("ɪfˈɛmɚɹəl", "ephemeral", "ɪˈfɛmərəl"),
        ("hˈɜːɹi", "hurry", "ˈhɜːriː"),
        ("bˈɜːd", "bird", "bɜːrd"),
        ("bˈʌʔn̩", "button", "ˈbʌtən"),
        ("lˈɪɾəl", "little", "ˈlɪtəl"),
        ("lˈæɾɚ", "ladder", "ˈlædər"),
        ("dɹˈæɡənflˌaɪ", "dragonfly", "ˈdræɡənˌflaɪ"),
        ("kwˈɑːsɑ̃", "croissant", "ˈkwɑːsɑː"),
        ("ˌɛmˈɛm", "mm", "ɛˈmɛm"),
    ]

    def test_table(self):
        for raw, spelling, want in self.CASES:
            with self.subTest(raw=raw):
                got = ipa.arpabet_to_ipa(ipa.espeak_to_arpabet(raw, spelling))
                self.assertEqual(got, want)

    def test_unknown_symbol_is_an_error(self):
        with self.assertRaises(ValueError):
            ipa.espeak_to_arpabet("bˈʏt", "but")


FAKE_CMU = {
    "thank": [["TH", "AE1", "NG", "K"]],
    "you": [["Y", "UW1"]],
    "credit": [["K", "R", "EH1", "D", "AH0", "T"],
               ["K", "R", "EH1", "D", "IH0", "T"]],
    "focus": [["F", "OW1", "K", "AH0", "S"], ["F", "OW1", "K", "IH0", "S"]],
    "card": [["K", "AA1", "R", "D"]],
    "record": [["R", "AH0", "K", "AO1", "R", "D"], ["R", "EH1", "K", "ER0", "D"]],
    "analyze": [["AE1", "N", "AH0", "L", "AY2", "Z"]],
    "well": [["W", "EH1", "L"]],
    "known": [["N", "OW1", "N"]],
    "by": [["B", "AY1"]],
    "the": [["DH", "AH0"], ["DH", "AH1"]],
    "way": [["W", "EY1"]],
}


class TranscriberEntries(unittest.TestCase):
    def setUp(self):
        overrides = {
            "record": ("variant", 2),
            "by the way": ("ipa", "baɪ ðə ˈweɪ"),
            "analyse": ("arpabet", "AE1 N AH0 L AY2 Z".split()),
            "ephemeral": ("ipa", "ɪˈfɛm.ər.əl"),
            "bathroom": ("ipa", "ˈbæθˌruːm"),
        }
        self.tr = ipa.Transcriber(FAKE_CMU, overrides, use_espeak=False)

    CASES = [
        # entry, dotted, expected, sources
        ("thank you", False, "/θæŋk juː/", ["cmudict", "cmudict"]),
        ("credit card", False, "/ˈkrɛdɪt kɑːrd/", ["cmudict", "cmudict"]),
        ("credit card", True, "/ˈkrɛd.ɪt kɑːrd/", ["cmudict", "cmudict"]),
        ("focus", False, "/ˈfoʊkəs/", ["cmudict"]),
        ("Record", False, "/ˈrɛkərd/", ["cmudict-variant"]),
        ("by the way", False, "/baɪ ðə ˈweɪ/", ["override"]),
        ("analyse", True, "/ˈæn.əl.aɪz/", ["override"]),
        ("ephemeral", False, "/ɪˈfɛmərəl/", ["override"]),
        ("ephemeral", True, "/ɪˈfɛm.ər.əl/", ["override"]),
        ("bathroom", False, "/ˈbæθˌruːm/", ["override"]),
        ("bathroom", True, "/ˈbæθ.ruːm/", ["override"]),    # main stress only
        ("well-known", False, "/ˈwɛlˌnoʊn/", ["cmudict"]),
    ]

    def test_table(self):
        for entry, dotted, want, sources in self.CASES:
            with self.subTest(entry=entry, dotted=dotted):
                self.assertEqual(self.tr.entry(entry, dotted), want)
                self.assertEqual(self.tr.entry_sources(entry), sources)

    def test_unknown_word_without_espeak_fails_loudly(self):
        with self.assertRaises(KeyError):
            self.tr.entry("dragonfly")

    def test_override_file_forms(self):
        d = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, d)
        path = os.path.join(d, "o.tsv")
        with open(path, "w", encoding="utf-8") as f:
            f.write("# comment\nrecord\t(2)   # noun\ncredit\tK R EH1 D IH0 T\n"
                    "thank you\t/θæŋk juː/\n\n")
        self.assertEqual(ipa.load_overrides(path), {
            "record": ("variant", 2),
            "credit": ("arpabet", ["K", "R", "EH1", "D", "IH0", "T"]),
            "thank you": ("ipa", "θæŋk juː")})
        for bad in ("credit\tK R EH D IH0 T\n", "credit K R EH1 D IH0 T\n",
                    "credit\tQX1\n", "thank you\tTH AE1 NG K Y UW1\n"):
            with self.subTest(bad=bad):
                with open(path, "w", encoding="utf-8") as f:
                    f.write(bad)
                with self.assertRaises(ValueError):
                    ipa.load_overrides(path)


@unittest.skipUnless(os.path.exists(ipa.CMUDICT_JS), "CMUdict not fetched")
class ReferenceTranscriptions(unittest.TestCase):
    CASES = [
        ("I", False, "/aɪ/"),
        ("airport", False, "/ˈɛrˌpɔːrt/"),
        ("agree", False, "/əˈɡriː/"),
        ("investment", False, "/ɪnˈvɛstmənt/"),
        ("analyze", True, "/ˈæn.əl.aɪz/"),
        ("ephemeral", False, "/ɪˈfɛmərəl/"),
        ("thank you", False, "/θæŋk juː/"),
        ("credit", False, "/ˈkrɛdɪt/"),
        # verbs of over-, under-: stress on the verb, not CMUdict's noun stress
        ("oversee", True, "/oʊ.vərˈsiː/"),
        ("undertake", False, "/ˌʌndərˈteɪk/"),
        ("infrastructure", True, "/ˈɪn.frə.strʌk.tʃər/"),
        ("accountability", True, "/ə.kaʊn.təˈbɪl.ɪt.iː/"),
    ]

    @classmethod
    def setUpClass(cls):
        cls.tr = ipa.Transcriber(use_espeak=False)

    def test_table(self):
        for entry, dotted, want in self.CASES:
            with self.subTest(entry=entry):
                self.assertEqual(self.tr.entry(entry, dotted), want)


# ------------------------------------------------------------------ validator

def _fake_english(i):
    """Distinct letter-only words: qaa, qab, ..."""
    letters = "abcdefghijklmnopqrstuvwxyz"
    return "q" + letters[i // 676 % 26] + letters[i // 26 % 26] + letters[i % 26]


def write_fixture(directory):
    """A valid set of six libraries; returns {level: list of row lists}."""
    tables, k = {}, 0
    for level, count, first in validate.LEVELS:
        rows = [list(first)]
        if level == "c1":
            trs = ["/wɜːrd/", "/ˈbɛt.ər/", "/əˈbɛt.ər/", "/əˈbjuːs/"]
        else:
            trs = ["/wɜːrd/", "/ˈbɛtər/", "/əˈbɛtər/", "/ˈɛrˌpɔːrt/"]
        for i in range(count - 1):
            if i % 100 == 0:        # a phrase now and then
                rows.append([_fake_english(k) + " up", "слово", "/wɜːrd ʌp/"])
            else:
                rows.append([_fake_english(k), "слово, речь (о чём-то); ответ",
                             trs[i % 4]])
            k += 1
        tables[level] = rows
    save(directory, tables)
    return tables


def save(directory, tables):
    for level, rows in tables.items():
        with open(os.path.join(directory, level + ".tsv"), "w",
                  encoding="utf-8", newline="\n") as f:
            f.write("en\tru\ttr\n")
            f.write("".join("\t".join(r) + "\n" for r in rows))


class Validator(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.tables = write_fixture(self.dir)

    def test_clean_fixture_passes(self):
        problems, stats = validate.validate(self.dir)
        self.assertEqual(problems, [])
        self.assertEqual((stats["entries"], stats["phrases"]), (4400, 44))

    # (level, row index in body (0 = first entry), field or None to delete,
    #  new value, expected "file:line: ..." prefix, expected words in message)
    FAULTS = [
        ("b1", 4, 0, "QAAB", "b1.tsv:6:", "repeats a1.tsv:4"),  # case-only dup
        ("a2", 3, 1, "", "a2.tsv:5:", "empty ru"),
        ("b2", 7, 1, "cлово", "b2.tsv:9:", "Latin letter c"),      # Latin c
        ("c2", 9, 2, "wɜːrd/", "c2.tsv:11:", "start and end with '/'"),
        ("c2", 500, None, None, "c2.tsv:1000:", "999 entries, expected 1000"),
        ("a1", 2, 1, "їжа", "a1.tsv:4:", "Ukrainian letter ї"),
        ("a1", 2, 1, "слово,, речь", "a1.tsv:4:", "doubled separator"),
        ("a1", 2, 1, "слово;", "a1.tsv:4:", "trailing separator"),
        ("a1", 2, 1, "слово,речь", "a1.tsv:4:", "joined by ', ' or '; '"),
        ("a1", 2, 1, "слово — речь", "a1.tsv:4:", "not allowed"),
        ("a1", 2, 1, "слово (речь", "a1.tsv:4:", "unbalanced parentheses"),
        ("a1", 2, 1, "с" * 54, "a1.tsv:4:", "longer than 53"),
        ("a1", 2, 0, "q" * 25, "a1.tsv:4:", "longer than 24"),
        ("a1", 2, 0, "ice  cream", "a1.tsv:4:", "double blanks"),
        ("a1", 2, 0, "naïve2", "a1.tsv:4:", "characters '2'"),
        ("b1", 2, 2, "/ˈbɛt.ər/", "b1.tsv:4:", "syllable dot"),
        ("c1", 2, 2, "/ˈbɛtər/", "c1.tsv:4:", "but 0 marked syllable boundaries"),
        ("c1", 2, 2, "/ˈæn.əlaɪz/", "c1.tsv:4:", "but 1 marked syllable boundaries"),
        ("b1", 2, 2, "/wɜːrdˈ/", "b1.tsv:4:", "not before a syllable"),
        ("b1", 2, 2, "/ˈwɜːrd/", "b1.tsv:4:", "one-syllable"),
        ("b1", 2, 2, "/ˈbɛˈtər/", "b1.tsv:4:", "2 primary stresses"),
        ("b1", 2, 2, "/ˈbɛɾər/", "b1.tsv:4:", "not in the house IPA set"),
        ("b1", 2, 2, "/wɜːd/", "b1.tsv:4:", "ɜː without r"),
        ("b1", 2, 2, "/wɜːrd wɜːrd/", "b1.tsv:4:", "2 words, English has 1"),
        ("a2", 0, 1, "аэропорты", "a2.tsv:2:", "first entry must be"),
        ("c2", 9, 1, "тяжелое испытание", "c2.tsv:11:", "'тяжёлое' with ё"),
    ]

    def test_planted_faults_are_reported_on_their_line(self):
        for level, idx, field, value, where, words in self.FAULTS:
            with self.subTest(where=where, words=words):
                tables = {lv: [list(r) for r in rows]
                          for lv, rows in self.tables.items()}
                if field is None:
                    del tables[level][idx]
                else:
                    tables[level][idx][field] = value
                save(self.dir, tables)
                problems, _ = validate.validate(self.dir)
                hits = [p for p in problems if p.startswith(where) and words in p]
                self.assertTrue(hits, "%s %r not in %r" % (where, words, problems))
                others = [p for p in problems if not p.startswith(where)]
                self.assertEqual(others, [])

    YO = [
        # Russian, the ё-spelling asked for (None: nothing to report)
        ("черный", "чёрный"),
        ("Ее; ей", "её"),                     # capital letter
        ("все еще", "ещё"),
        ("тяжелое испытание", "тяжёлое"),     # adjective forms
        ("легких", "лёгких"),
        ("банковский счет", "счёт"),
        ("чёрный, тяжёлое, её", None),
        ("все, всё", None),                   # все is a word of its own
        ("небо; чернила, черта", None),       # е is right here
        ("счета", None),                      # forms outside the list
    ]

    def test_yo_words_written_with_ie(self):
        for ru, want in self.YO:
            with self.subTest(ru=ru):
                hits = [p for p in validate.check_ru(ru) if "with ё" in p]
                if want is None:
                    self.assertEqual(hits, [])
                else:
                    self.assertEqual(len(hits), 1, hits)
                    self.assertIn(repr(want), hits[0])

    PREFIX_VERBS = [
        # level, English, Russian, transcription, reported
        ("c1", "oversee", "контролировать, надзирать", "/ˈoʊ.vər.siː/", True),
        ("c1", "oversee", "контролировать, надзирать", "/oʊ.vərˈsiː/", False),
        ("b2", "undertake", "предпринимать", "/ˈʌndərˌteɪk/", True),
        ("b2", "overlap", "частично совпадать, пересекаться", "/ˈoʊvərˌlæp/",
         True),                                 # the verb after an adverb
        ("b2", "outweigh", "перевешивать", "/ˈaʊtˌweɪ/", True),
        ("b2", "rethink", "переосмыслить", "/ˈriːˌθɪŋk/", True),
        ("b2", "rethink", "переосмыслить", "/riːˈθɪŋk/", False),
        ("b2", "outcome", "результат, исход", "/ˈaʊtˌkʌm/", False),   # noun
        ("b2", "overhaul", "капитальный ремонт; пересматривать",
         "/ˈoʊvərˌhɔːl/", False),               # the first sense decides
        ("b2", "overall", "общий; в целом", "/ˈoʊvəˌrɔːl/", False),
        ("b2", "outline", "описывать; план", "/ˈaʊtˌlaɪn/", False),  # listed
        ("b2", "rescue", "спасать", "/ˈrɛskjuː/", False),   # re- is no prefix
        ("b2", "realize", "осознавать", "/ˈriːəˌlaɪz/", False),
        ("b2", "recognize", "узнавать", "/ˈrɛkəɡˌnaɪz/", False),
    ]

    def test_prefix_verb_stressed_like_a_noun(self):
        for level, en, ru, tr, reported in self.PREFIX_VERBS:
            with self.subTest(en=en, ru=ru, tr=tr):
                tables = {lv: [list(r) for r in rows]
                          for lv, rows in self.tables.items()}
                tables[level][2] = [en, ru, tr]
                save(self.dir, tables)
                problems, _ = validate.validate(self.dir)
                want = ["%s.tsv:4:" % level] if reported else []
                where = [p[:len("xx.tsv:4:")] for p in problems]
                self.assertEqual(where, want, problems)
                if reported:
                    self.assertIn("stressed on its prefix", problems[0])

    INFINITIVES = [
        ("подрывать", True), ("отказываться", True), ("беречься", True),
        ("нести", True), ("класть", True), ("знать", True),
        ("ответственность", False), ("новости", False), ("часть", False),
        ("одиннадцать", False), ("мать", False), ("почти", False),
    ]

    def test_infinitives(self):
        for word, verb in self.INFINITIVES:
            with self.subTest(word=word):
                self.assertEqual(validate.is_infinitive(word), verb)

    def test_header_bom_crlf_and_missing_file(self):
        path = os.path.join(self.dir, "b2.tsv")
        with open(path, "rb") as f:
            data = f.read()
        cases = [
            (data.replace(b"en\tru\ttr", b"en\tru\tipa", 1), "b2.tsv:1:", "header"),
            (b"\xef\xbb\xbf" + data, "b2.tsv:1:", "byte order mark"),
            (data.replace(b"\n", b"\r\n"), "b2.tsv:0:", "CR"),
            (data + b"\xff", "b2.tsv:0:", "not UTF-8"),
            (None, "b2.tsv:0:", "cannot read"),
        ]
        for content, where, words in cases:
            with self.subTest(words=words):
                if content is None:
                    os.remove(path)
                else:
                    with open(path, "wb") as f:
                        f.write(content)
                problems, _ = validate.validate(self.dir)
                self.assertTrue(any(p.startswith(where) and words in p
                                    for p in problems), problems)
                with open(path, "wb") as f:
                    f.write(data)

    def test_command_line_exit_status_and_summary(self):
        none = ["--translations", os.path.join(self.dir, "none")]
        out = io.StringIO()
        with redirect_stdout(out):
            self.assertEqual(validate.main(["--dir", self.dir] + none), 0)
        self.assertIn("4400 entries", out.getvalue())
        self.tables["a1"][3][1] = ""
        save(self.dir, self.tables)
        out = io.StringIO()
        with redirect_stdout(out), redirect_stderr(io.StringIO()):
            self.assertEqual(validate.main(["--dir", self.dir] + none), 1)
        self.assertIn("a1.tsv:5: empty ru field", out.getvalue())


# ------------------------------------------------------ translation tables

# A tiny library per level; translation tables are checked against these.
TR_ENGLISH = {
    "a1": ["I", "water", "big"], "a2": ["airport", "water bottle"],
    "b1": ["agree", "remember"], "b2": ["investment"], "c1": ["analyze"],
    "c2": ["ephemeral"],
}
# A valid A1 table for every language, and the first entries of A2 and B1.
TR_A1 = {
    "ua": ["я", "вода", "великий, м'який"], "pl": ["ja", "woda", "duży, wielki"],
    "de": ["ich", "Wasser", "groß, riesig"], "fr": ["je", "eau", "grand, gros"],
    "es": ["yo", "agua", "grande, ¡enorme!"], "pt": ["eu", "água", "grande"],
    "it": ["io", "acqua", "grande"], "tr": ["ben", "su", "büyük, iri"],
    "ar": ["أنا", "ماء", "كبير، مهتم بـ"], "zh": ["我", "水", "大，在……里"],
    "ja": ["私", "水", "大きい、〜の中"], "ko": ["나", "물", "큰, 거대한"],
    "vi": ["tôi", "nước", "lớn, to"],
}
TR_MORE = {("de", "a2"): ["Flughafen", "Wasserflasche"],
           ("fr", "b1"): ["être d'accord", "se souvenir, se rappeler"]}


def write_tables(directory, tables):
    """tables: {(code, level): [[en, translation], ...]}."""
    for (code, level), rows in tables.items():
        os.makedirs(os.path.join(directory, code), exist_ok=True)
        with open(os.path.join(directory, code, level + ".tsv"), "w",
                  encoding="utf-8", newline="\n") as f:
            f.write("en\ttranslation\n")
            f.write("".join("\t".join(r) + "\n" for r in rows))


class TranslationTables(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.tables = {(code, "a1"): [list(r) for r in zip(TR_ENGLISH["a1"], t)]
                       for code, t in TR_A1.items()}
        for key, t in TR_MORE.items():
            self.tables[key] = [list(r) for r in zip(TR_ENGLISH[key[1]], t)]
        write_tables(self.dir, self.tables)

    def check(self, complete=False):
        return validate.validate_translations(self.dir, TR_ENGLISH, complete)

    def test_clean_tables_pass_and_missing_ones_are_listed(self):
        problems, stats = self.check()
        self.assertEqual(problems, [])
        self.assertEqual((stats["tables"], stats["entries"]), (15, 43))
        self.assertEqual(len(stats["missing"]), 78 - 15)
        self.assertIn(("de", "b1"), stats["missing"])
        self.assertNotIn(("de", "a2"), stats["missing"])

    def test_complete_makes_every_missing_table_a_fault(self):
        problems, _ = self.check(complete=True)
        self.assertEqual(len(problems), 78 - 15)
        self.assertIn("ko/c2.tsv:0: missing", problems)

    # (code, level, row index, field (0 en, 1 translation) or None to delete
    #  the row, new value, expected "file:line:" prefix, expected words)
    FAULTS = [
        # fixed values
        ("es", "a1", 0, 1, "Yo", "es/a1.tsv:2:", "'I' must be 'yo'"),
        ("de", "a2", 0, 1, "Flughafen, Airport", "de/a2.tsv:2:",
         "must be 'Flughafen'"),
        ("fr", "b1", 0, 1, "être d’accord", "fr/b1.tsv:2:",
         "must be \"être d'accord\""),
        ("ja", "a1", 0, 1, "わたし", "ja/a1.tsv:2:", "must be '私'"),
        ("ua", "a1", 0, 1, "Я", "ua/a1.tsv:2:", "must be 'я'"),
        # shape of the table
        ("it", "a1", 2, None, None, "it/a1.tsv:3:", "2 entries, the A1 library has 3"),
        ("fr", "a1", 1, 0, "Water", "fr/a1.tsv:3:", "the library has 'water'"),
        ("ko", "a1", 1, 1, "물\t水", "ko/a1.tsv:3:", "3 fields"),
        ("pl", "a1", 1, 1, " ", "pl/a1.tsv:3:", "empty translation"),
        ("it", "a1", 1, 1, "a" * 51, "it/a1.tsv:3:", "longer than 50"),
        ("pt", "a1", 1, 1, "água ", "pt/a1.tsv:3:", "trailing or double blanks"),
        ("pt", "a1", 2, 1, "muito  grande", "pt/a1.tsv:4:", "double blanks"),
        # separators
        ("de", "a1", 2, 1, "groß, , riesig", "de/a1.tsv:4:", "doubled separator"),
        ("fr", "a1", 2, 1, "grand,", "fr/a1.tsv:4:", "trailing separator"),
        ("vi", "a1", 2, 1, ", lớn", "vi/a1.tsv:4:", "leading or trailing separator"),
        ("es", "a1", 2, 1, "grande,enorme", "es/a1.tsv:4:", "joined by ', '"),
        ("es", "a1", 2, 1, "grande , enorme", "es/a1.tsv:4:", "joined by ', '"),
        ("zh", "a1", 2, 1, "大, 巨大", "zh/a1.tsv:4:", "joined by '，'"),
        ("zh", "a1", 2, 1, "大，，巨大", "zh/a1.tsv:4:", "doubled separator"),
        ("zh", "a1", 2, 1, "大，巨大 ", "zh/a1.tsv:4:", "blank"),
        ("ja", "a1", 2, 1, "大きい，巨大な", "ja/a1.tsv:4:", "joined by '、'"),
        ("ar", "a1", 2, 1, "كبير, ضخم", "ar/a1.tsv:4:", "joined by '، '"),
        ("ar", "a1", 2, 1, "كبير،ضخم", "ar/a1.tsv:4:", "joined by '، '"),
        ("ko", "a1", 2, 1, "큰、거대한", "ko/a1.tsv:4:", "joined by ', '"),
        # scripts
        ("ua", "a1", 1, 1, "вода, ёмкость", "ua/a1.tsv:3:", "Russian letter in Ukrainian: ё"),
        ("ua", "a1", 1, 1, "вода, сыр", "ua/a1.tsv:3:", "Russian letter in Ukrainian: ы"),
        ("ua", "a1", 1, 1, "вoда", "ua/a1.tsv:3:", "Latin letter in Ukrainian: o"),
        ("ua", "a1", 1, 1, "вода (питна)", "ua/a1.tsv:3:", "not allowed in Ukrainian"),
        ("ar", "a1", 1, 1, "ماء water", "ar/a1.tsv:3:", "Latin letter in Arabic"),
        ("ar", "a1", 1, 1, "ماء، چای", "ar/a1.tsv:3:", "not used in Arabic: چ"),
        ("ar", "a1", 1, 1, "مـاء", "ar/a1.tsv:3:", "tatweel inside a word"),
        ("zh", "a1", 2, 1, "大，巨大的 big", "zh/a1.tsv:4:", "Latin letter in Chinese"),
        ("zh", "a1", 1, 1, "水の", "zh/a1.tsv:3:", "kana character in Chinese: の"),
        ("zh", "a1", 2, 1, "巨大，龐大", "zh/a1.tsv:4:", "traditional character in Chinese: 龐"),
        ("ja", "a1", 1, 1, "water", "ja/a1.tsv:3:", "Latin letter in Japanese"),
        ("ja", "a1", 1, 1, "ﾐｽﾞ", "ja/a1.tsv:3:", "half-width"),
        ("ko", "a1", 2, 1, "큰, 巨大", "ko/a1.tsv:4:", "Han character in Korean"),
        ("ko", "a1", 2, 1, "big", "ko/a1.tsv:4:", "Latin letter in Korean"),
        ("de", "a1", 2, 1, "groß, riesiğ", "de/a1.tsv:4:", "letter not used in German: ğ"),
        ("tr", "a1", 1, 1, "сув", "tr/a1.tsv:3:", "Cyrillic letter in Turkish"),
        ("pl", "a1", 1, 1, "woda®", "pl/a1.tsv:3:", "not allowed in Polish"),
        ("vi", "a1", 1, 1, "水", "vi/a1.tsv:3:", "Han character in Vietnamese"),
        ("es", "a1", 1, 1, "agua, não", "es/a1.tsv:3:", "letter not used in Spanish: ã"),
    ]

    def test_planted_faults_are_reported_on_their_line(self):
        for code, level, idx, field, value, where, words in self.FAULTS:
            with self.subTest(where=where, words=words):
                tables = {k: [list(r) for r in rows]
                          for k, rows in self.tables.items()}
                if field is None:
                    del tables[(code, level)][idx]
                else:
                    tables[(code, level)][idx][field] = value
                write_tables(self.dir, tables)
                problems, _ = self.check()
                hits = [p for p in problems if p.startswith(where) and words in p]
                self.assertTrue(hits, "%s %r not in %r" % (where, words, problems))
                others = [p for p in problems if not p.startswith(where)]
                self.assertEqual(others, [])
        write_tables(self.dir, self.tables)

    def test_header_and_encoding(self):
        path = os.path.join(self.dir, "vi", "a1.tsv")
        with open(path, "rb") as f:
            data = f.read()
        cases = [
            (data.replace(b"translation", b"vi", 1), "vi/a1.tsv:1:", "header"),
            (b"\xef\xbb\xbf" + data, "vi/a1.tsv:1:", "byte order mark"),
            (data.replace(b"\n", b"\r\n"), "vi/a1.tsv:0:", "CR"),
            (data[:-1], "vi/a1.tsv:4:", "no newline"),
            (data + b"\xff", "vi/a1.tsv:0:", "not UTF-8"),
        ]
        for content, where, words in cases:
            with self.subTest(words=words):
                with open(path, "wb") as f:
                    f.write(content)
                problems, _ = self.check()
                self.assertTrue(any(p.startswith(where) and words in p
                                    for p in problems), problems)
        with open(path, "wb") as f:
            f.write(data)

    def test_command_line_checks_libraries_and_tables(self):
        libs = os.path.join(self.dir, "libraries")
        os.makedirs(libs)
        english = {lv: [r[0] for r in rows]
                   for lv, rows in write_fixture(libs).items()}
        rows = [[en, "x"] for en in english["a2"]]
        rows[0][1] = "Flughafen"
        write_tables(self.dir, {("de", "a2"): rows})
        for code in TR_A1:                    # the A1 tables no longer fit
            os.remove(os.path.join(self.dir, code, "a1.tsv"))
        os.remove(os.path.join(self.dir, "fr", "b1.tsv"))
        args = ["--dir", libs, "--translations", self.dir]
        out = io.StringIO()
        with redirect_stdout(out):
            self.assertEqual(validate.main(args), 0)
        self.assertIn("1 of 78 translation tables, 500 translations", out.getvalue())
        self.assertIn("missing: ua pl fr es pt it tr ar zh ja ko vi all; "
                      "de a1 b1 b2 c1 c2", out.getvalue())
        out = io.StringIO()
        with redirect_stdout(out), redirect_stderr(io.StringIO()):
            self.assertEqual(validate.main(args + ["--complete"]), 1)
        self.assertIn("de/a1.tsv:0: missing", out.getvalue())
        rows[5][1] = "x  y"
        write_tables(self.dir, {("de", "a2"): rows})
        out = io.StringIO()
        with redirect_stdout(out), redirect_stderr(io.StringIO()):
            self.assertEqual(validate.main(args), 1)
        self.assertIn("de/a2.tsv:7: leading, trailing or double blanks",
                      out.getvalue())


# ------------------------------------------------------- dictionary cross-check

class CrossCheckMatching(unittest.TestCase):
    MATCHES = [
        # code, our sense, a dictionary's sense, do they match?
        ("de", "Flughafen", "flughafen", True),          # case
        ("de", "der Flughafen", "Flughafen", True),      # article
        ("de", "sich erinnern", "erinnern", True),       # reflexive
        ("de", "helfen", "jdm. helfen", True),           # placeholder
        ("de", "stolz", "stolz auf", True),              # final preposition
        ("de", "Wasser", "Wasserflasche", False),
        ("fr", "se souvenir", "souvenir", True),
        ("fr", "ciel", "le ciel", True),
        ("fr", "l'eau", "eau", True),
        ("fr", "grand", "gros", False),
        ("es", "acordarse", "acordar", True),
        ("es", "después de", "después", True),
        ("es", "casa", "en casa", False),
        ("it", "ricordarsi", "ricordare", True),
        ("it", "acqua", "l’acqua", True),
        ("pt", "lembrar-se", "lembrar", True),
        ("pl", "bać się", "bać", True),
        ("ar", "ماء", "الماء", True),                    # article
        ("ar", "مَاء", "ماء", True),                      # harakat
        ("ar", "أكل", "اكل", True),                      # hamza on alef
        ("ar", "مدرسة", "مدرسه", True),                  # teh marbuta
        ("ar", "مهتم بـ", "مهتم", True),                 # clitic mark
        ("ar", "سمح", "اسمح", True),                     # imperative
        ("ar", "قبل", "يقبل", True),                     # present
        ("ar", "كتب", "كتاب", False),
        ("zh", "在……之后", "之后", True),
        ("zh", "经济的", "经济", True),
        ("zh", "水", "水道", False),
        ("ja", "同意する", "同意", True),
        ("ja", "〜の後で", "後", True),
        ("ja", "静かな", "静か", True),
        ("ja", "水", "水道", False),
    ]

    def test_normalised_senses(self):
        for code, ours, theirs, want in self.MATCHES:
            with self.subTest(code=code, ours=ours, theirs=theirs):
                got = crosscheck.normalise(code, ours) in \
                    crosscheck.dictionary_forms(code, theirs)
                self.assertEqual(got, want)

    def test_senses_split_at_the_language_separator(self):
        cases = [
            ("de", "groß, riesig", ["groß", "riesig"]),
            ("zh", "大，巨大的", ["大", "巨大"]),
            ("ja", "大きい、巨大な", ["大きい", "巨大"]),
            ("ar", "كبير، ضخم", ["كبير", "ضخم"]),
        ]
        for code, text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(crosscheck.our_senses(code, text), want)

    def test_freedict_article_glosses(self):
        cases = [
            ('big /bˈɪɡ/\ngroß, schwer, wichtig <adj>\n      "as big as"  - '
             'so groß wie\n see: {bigger}, {biggest}\n',
             ["groß", "schwer", "wichtig"]),
            ("Wohnung /vˈoːnʊŋ/ <fem, n, sg>\nflat <n> [Br.] , apartment <n> "
             "[Am.] apt.,  /ˈapt/\n   Synonym: {Bleibe}\n",
             ["flat", "apartment", "apt."]),
            ("water /wˈɔːtə/\n1. aquatique\n2. eau, onde\n",
             ["aquatique", "eau", "onde"]),
            ("afraid /əˈfreɪd/\nkorkmuş. be afraid korkmak.\n",
             ["korkmuş", "be afraid korkmak."]),
            ("December /dɪˈsɛmbə/\nديسمبر/كانون الأول\n",
             ["ديسمبر", "كانون الأول"]),
            ("agree //əˈɡɹiː// <v>\n一致, 同意\nharmonize in opinion\n",
             ["一致", "同意", "harmonize in opinion"]),
        ]
        for article, want in cases:
            with self.subTest(article=article[:12]):
                got = [g for line in crosscheck.article_lines(article)
                       for g in crosscheck.split_glosses(line)]
                self.assertEqual(got, want)

    def test_reversed_dictionary_finds_words_by_english_gloss(self):
        rev = crosscheck.Reversed([("hören", "listen to sb./sth."),
                                   ("kaufen", "to buy"), ("Farbe", "colour"),
                                   ("Kauf", "purchase")])
        self.assertEqual(rev.senses("listen to"), ["hören"])
        self.assertEqual(rev.senses("buy"), ["kaufen"])
        self.assertEqual(rev.senses("color"), ["Farbe"])   # British spelling
        self.assertEqual(rev.senses("sell"), [])


class ReviewMatching(unittest.TestCase):
    # as second readers write them: header, a comment, a CRLF line, a
    # translation in decomposed Unicode
    REVIEW = ("level\ten\ttranslation_after\tverdict\n"
              "# A1\n"
              "a1\tbig\t큰, 커다란\tok\n"
              "a1\tcity\t도시\tfixed\r\n"
              "a1\tcoffee\t" + unicodedata.normalize("NFD", "café") + "\tok\n"
              "a1\tbread\t빵\tok\n")
    CASES = [
        # level, English, current translation, verdict that applies
        ("a1", "big", "큰, 커다란", "ok"),
        ("a1", "city", "도시", "fixed"),
        ("a1", "coffee", "café", "ok"),              # NFC against NFD
        ("a1", "bread", "빵, 식빵", None),           # changed after review
        ("a2", "big", "큰, 커다란", None),           # another level's entry
        ("a1", "house", "집", None),                 # never reviewed
    ]

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        return path

    def test_a_review_counts_for_the_same_level_english_and_translation(self):
        review = dictd.read_review(self.write("ko-review.tsv", self.REVIEW))
        for level, en, text, want in self.CASES:
            with self.subTest(level=level, en=en, text=text):
                self.assertEqual(dictd.review_verdict(review, level, en, text),
                                 want)
        rows = [c[:3] + ("excerpt",) for c in self.CASES]
        verdicts, left = crosscheck.split_reviewed(review, rows)
        self.assertEqual(verdicts, {"ok": 2, "fixed": 1})
        self.assertEqual(left, [r for r, c in zip(rows, self.CASES)
                                if c[3] is None])
        self.assertEqual(dictd.read_review(os.path.join(self.dir, "none")), {})

    def test_malformed_lines_name_file_and_line(self):
        cases = [
            "a1\tbig\t큰\n",                  # a field missing
            "a1\tbig\t큰\tok\tmore\n",         # one too many
            "a1\t\t큰\tok\n",                 # empty English
            "x1\tbig\t큰\tok\n",              # no such level
            "a1\tbig\t큰\tgood\n",            # verdict not ok|fixed
        ]
        for line in cases:
            with self.subTest(line=line):
                path = self.write("bad.tsv", "level\ten\tt\tverdict\n" + line)
                with self.assertRaisesRegex(ValueError, r"bad\.tsv:2: "):
                    dictd.read_review(path)

    def test_summary_of_a_language_without_reference(self):
        # every A1-B2 entry of ko is to be reviewed; C1 is not
        tables = os.path.join(self.dir, "translations")
        write_tables(tables, {
            ("ko", "a1"): [["big", "큰, 커다란"], ["city", "도시"],
                           ["bread", "빵, 식빵"]],
            ("ko", "c1"): [["ambiguity", "모호함"]]})
        self.write("ko-review.tsv", self.REVIEW)
        lists, out = os.path.join(self.dir, "lists"), io.StringIO()
        summary = os.path.join(self.dir, "crosscheck.txt")
        args = ["--dir", tables, "--reviews", self.dir, "--lists", lists,
                "--summary", summary]
        with redirect_stdout(out):
            self.assertEqual(crosscheck.main(args), 0)
        with open(os.path.join(lists, "ko-unreviewed.tsv"),
                  encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines()[1:],
                             ["a1\tbread\t빵, 식빵\t"])
        with open(summary, encoding="utf-8") as f:
            text = f.read()
        self.assertRegex(text, r"\nko +3 +3 +2 +1 +1 +1\n")
        self.assertIn("ko    no reference: every A1-B2 entry is to have a "
                      "second reading; 2 of 3 covered", text)
        self.assertIn("de    no tables yet", text)

        self.write("ko-review.tsv", self.REVIEW + "a1\tbread\t빵, 식빵\tok\n")
        with redirect_stdout(out):
            crosscheck.main(args)
        with open(summary, encoding="utf-8") as f:
            self.assertIn("ko    no reference: every A1-B2 entry had a "
                          "second reading; 3 of 3 covered", f.read())
        with open(os.path.join(lists, "ko-unreviewed.tsv"),
                  encoding="utf-8") as f:
            self.assertEqual(len(f.read().splitlines()), 1)   # header only


if __name__ == "__main__":
    unittest.main()
