#!/usr/bin/env python3
"""Checks the interface fonts in ui/fonts with fontconfig's fc-query, one line per file.

For every family and weight: the file is WOFF2, fontconfig reads one family with exactly
the interface's name, the weight's style and weight, and its characters cover a sample of
every subset. When tools/fonts/.cache still holds the @fontsource packages, the file must
also cover every character of every subset it was merged from. Each family's licence must
be there. Exits non-zero on any failure.

usage: tools/fonts/check_fonts.py [FONTS_DIR]
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CACHE = os.path.join(HERE, ".cache", "node_modules", "@fontsource")

LATIN = ["latin", "latin-ext", "vietnamese", "cyrillic", "cyrillic-ext"]
GREEK = ["greek", "greek-ext"]
# family, npm package, weights, subsets
FAMILIES = [
    ("Montserrat", "montserrat", [400, 500, 600, 700], LATIN),
    ("Inter", "inter", [400, 500, 600, 700], LATIN + GREEK),
    ("Open Sans", "open-sans", [400, 500, 600, 700], LATIN + GREEK + ["hebrew", "math", "symbols"]),
    ("Roboto", "roboto", [400, 500, 700], LATIN + GREEK + ["math", "symbols"]),
    ("Nunito", "nunito", [400, 500, 600, 700, 800], LATIN),
    ("Raleway", "raleway", [400, 500, 600, 700], LATIN),
    ("Source Sans 3", "source-sans-3", [400, 500, 600, 700], LATIN + GREEK),
]
SAMPLES = {
    "latin": "Hello, world! 0123",
    "latin-ext": "Łódź, Żółć, Čeština",
    "vietnamese": "Tiếng Việt",
    "cyrillic": "Привет, ёжик",
    "cyrillic-ext": "Қазақ тілі",
    "greek": "Ελληνικά",
    "greek-ext": "Ἀθῆναι",
    "hebrew": "שלום",
    "math": "∑√∞≤≥",
    "symbols": "⅛⅜⅝⅞",
}
# Open Sans and Roboto offer only a token greek-ext subset, no polytonic Greek.
SAMPLE_OVERRIDES = {("Open Sans", "greek-ext"): "Ὅ", ("Roboto", "greek-ext"): "Ὅ"}
STYLES = {400: "Regular", 500: "Medium", 600: "SemiBold", 700: "Bold", 800: "ExtraBold"}
FC_WEIGHTS = {400: 80, 500: 100, 600: 180, 700: 200, 800: 205}  # fontconfig's scale


def fc_query(path):
    out = subprocess.run(
        ["fc-query", "--format", "%{family}\\n%{style}\\n%{weight}\\n%{charset}\\n", path],
        capture_output=True, text=True, check=True).stdout.split("\n")
    families, styles, weight, charset = out[0], out[1], out[2], out[3]
    chars = set()
    for part in charset.split():
        first, _, last = part.partition("-")
        chars.update(range(int(first, 16), int(last or first, 16) + 1))
    return families.split(","), styles.split(","), weight, chars


def check(fonts_dir, family, slug, weight, subsets):
    """The faults of one file, empty when it is right."""
    path = os.path.join(fonts_dir, f"{family.replace(' ', '')}-{weight}.woff2")
    if not os.path.exists(path):
        return ["missing"], 0
    with open(path, "rb") as f:
        if f.read(4) != b"wOF2":
            return ["not WOFF2"], 0
    families, styles, fc_weight, chars = fc_query(path)
    faults = []
    if set(families) != {family}:
        faults.append(f"family {families}")
    if styles[0] != STYLES[weight]:
        faults.append(f"style {styles}")
    if fc_weight != str(FC_WEIGHTS[weight]):
        faults.append(f"fontconfig weight {fc_weight}, not {FC_WEIGHTS[weight]}")
    for subset in subsets:
        sample = SAMPLE_OVERRIDES.get((family, subset), SAMPLES[subset])
        lacking = "".join(c for c in sample if ord(c) not in chars and not c.isspace())
        if lacking:
            faults.append(f"{subset} lacks {lacking}")
        source = os.path.join(CACHE, slug, "files", f"{slug}-{subset}-{weight}-normal.woff2")
        if os.path.exists(source):
            lost = fc_query(source)[3] - chars
            if lost:
                faults.append(f"{subset}: {len(lost)} characters lost, e.g. U+{min(lost):04X}")
    return faults, len(chars)


def main():
    fonts_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "ui", "fonts")
    failed = 0
    expected = set()
    for family, slug, weights, subsets in FAMILIES:
        for weight in weights:
            name = f"{family.replace(' ', '')}-{weight}.woff2"
            expected.add(name)
            faults, count = check(fonts_dir, family, slug, weight, subsets)
            failed += bool(faults)
            size = os.path.getsize(os.path.join(fonts_dir, name)) if count else 0
            detail = "; ".join(faults) if faults else (
                f"{family} {STYLES[weight]} {weight}, {count} characters, {size} bytes, "
                + " ".join(subsets))
            print(f"{'FAIL' if faults else 'ok  '} {name:24} {detail}")
        licence = os.path.join(fonts_dir, f"LICENSE-{family.replace(' ', '')}.txt")
        if not os.path.exists(licence) or "SIL Open Font License" not in open(licence).read():
            failed += 1
            print(f"FAIL {os.path.basename(licence):24} missing or not the OFL")
    for name in sorted(set(os.listdir(fonts_dir)) - expected):
        if name.endswith((".woff2", ".ttf", ".otf")):
            failed += 1
            print(f"FAIL {name:24} not an interface font")
    print(f"{failed} failed" if failed else f"all {len(expected)} fonts and {len(FAMILIES)} licences right")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
