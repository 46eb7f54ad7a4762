#!/usr/bin/env python3
"""Shapes the same text with each @fontsource subset and with the font merged from them,
one line per font file; they must agree.

Random strings of each subset's own characters go through hb-shape with the subset and
with the merged font; the glyphs (compared by outline) and every advance and offset must
be the same. That catches kerning applied twice or lost, marks misplaced and broken
substitutions. Combining marks are left out of the strings: with the merged font HarfBuzz
rightly composes a base and a mark into the precomposed glyph another subset brought.

Needs hb-shape (Debian libharfbuzz-bin), python3-fonttools and the packages that
build_fonts.sh leaves in tools/fonts/.cache.

usage: /usr/bin/python3 tools/fonts/compare_shaping.py [STRINGS_PER_SUBSET [FONTS_DIR]]
"""

import json
import os
import random
import subprocess
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_fonts import CACHE, FAMILIES, ROOT  # noqa: E402
from merge_subsets import glyph_keys  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402
from fontTools.ttLib.woff2 import decompress  # noqa: E402


class Shaper:
    def __init__(self, woff2, tmp):
        self.ttf = os.path.join(tmp, os.path.basename(woff2) + ".ttf")
        decompress(woff2, self.ttf)
        font = TTFont(self.ttf)
        keys = glyph_keys(font)
        self.keys = [keys[name] for name in font.getGlyphOrder()]
        self.cmap = font.getBestCmap()

    def shape(self, lines):
        text = self.ttf + ".txt"
        with open(text, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        out = subprocess.run(
            ["hb-shape", "--font-file", self.ttf, "--text-file", text,
             "--output-format=json", "--no-glyph-names"],
            capture_output=True, text=True, check=True).stdout
        return [[(self.keys[g["g"]], g["ax"], g["dx"], g["dy"]) for g in json.loads(line)]
                for line in out.splitlines() if line.strip()]


def strings(cmap, count, rnd):
    chars = [chr(c) for c in sorted(cmap) if c > 0x20 and unicodedata.category(chr(c))[0] in "LNPS"]
    letters = [c for c in chars if unicodedata.category(c)[0] in "LN"] or chars
    return ["".join(rnd.choice(letters if i % 3 == 0 else chars) for i in range(rnd.randint(2, 8)))
            for _ in range(count)]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1500
    fonts_dir = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "ui", "fonts")
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for family, slug, weights, subsets in FAMILIES:
            for weight in weights:
                name = f"{family.replace(' ', '')}-{weight}.woff2"
                merged = Shaper(os.path.join(fonts_dir, name), tmp)
                rnd = random.Random(name)
                faults, total = [], 0
                for subset in subsets:
                    path = os.path.join(CACHE, slug, "files", f"{slug}-{subset}-{weight}-normal.woff2")
                    if not os.path.exists(path):
                        faults.append(f"no {path}; run build_fonts.sh")
                        continue
                    source = Shaper(path, tmp)
                    lines = strings(source.cmap, count, rnd)
                    differ = [line for line, a, b in zip(lines, source.shape(lines), merged.shape(lines)) if a != b]
                    total += len(lines)
                    if differ:
                        faults.append(f"{subset}: {len(differ)} of {len(lines)} differ, e.g. {differ[0]!r}")
                failed += bool(faults)
                detail = "; ".join(faults) if faults else f"{total} strings from {len(subsets)} subsets agree"
                print(f"{'FAIL' if faults else 'ok  '} {name:24} {detail}", flush=True)
    print(f"{failed} failed" if failed else "all fonts shape as their subsets do")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
