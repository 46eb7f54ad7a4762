#!/usr/bin/env python3
"""Merges the web subsets of one family and weight into one font file.

usage: merge_subsets.py --family NAME --weight N --out FILE SUBSET.woff2...

The subsets (latin, cyrillic, ...) are all cut from the same font, so a glyph that several
of them carry (the Latin letters Vietnamese or Cyrillic composites are built from, the
space, punctuation) is one glyph: it is kept once, under one name. Glyphs without a name
in the font (post format 3) are matched by outline, metrics and instructions. The merged
glyph order keeps every subset's own order, so their coverage tables stay sorted.

Every subset keeps its layout lookups. A kerning pair whose two glyphs were both laid out
by an earlier subset (in its cmap or made by its GSUB) is already kerned by that subset, so the later subset's lookups
still match it but move nothing; otherwise the pair would be kerned twice.

The name table is rewritten so that every weight is one more face of the same family:
name IDs 1 and 16 are the family, 2 is Regular or Bold, 17 the weight's style name, and
OS/2.usWeightClass is the weight. Needs Debian's python3-fonttools and python3-brotli.
"""

import argparse
import copy
import hashlib
import os
import re
import sys
import tempfile
from collections import defaultdict

import fontTools.merge
from fontTools import subset
from fontTools.merge import Merger, Options
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.woff2 import decompress

STYLE_NAMES = {
    100: "Thin", 200: "ExtraLight", 300: "Light", 400: "Regular", 500: "Medium",
    600: "SemiBold", 700: "Bold", 800: "ExtraBold", 900: "Black",
}
UNNAMED = re.compile(r"^glyph\d+$")  # names fontTools makes up for glyphs without one
KEPT_NAME_IDS = (0, 5, 7, 8, 9, 10, 11, 12, 13, 14)  # copyright, version, licence...


def glyph_keys(font):
    """Glyph name -> digest of its outline (components by their own digest), metrics and
    instructions."""
    glyf, hmtx = font["glyf"], font["hmtx"]
    keys = {}

    def key(name):
        if name not in keys:
            glyph = glyf[name]
            if glyph.isComposite():
                body = [("c", key(c.glyphName),
                         sorted((k, repr(v)) for k, v in vars(c).items() if k != "glyphName"))
                        for c in glyph.components]
            elif glyph.numberOfContours > 0:
                body = ["s", list(glyph.coordinates), list(glyph.endPtsOfContours), list(glyph.flags)]
            else:
                body = ["e"]
            program = glyph.program.getBytecode() if hasattr(glyph, "program") else b""
            keys[name] = hashlib.sha1(repr((body, hmtx[name], program.hex())).encode()).hexdigest()
        return keys[name]

    for name in font.getGlyphOrder():
        key(name)
    return keys


def canonical_orders(fonts):
    """Per font, its glyph order with names shared by the same glyph across fonts."""
    name_key = {}  # canonical name -> glyph key
    key_names = defaultdict(list)  # glyph key -> canonical names
    orders = []
    for font in fonts:
        keys = glyph_keys(font)
        names = font.getGlyphOrder()
        used = {n for n in names if not UNNAMED.match(n)}
        order = []
        for name in names:
            key = keys[name]
            if not UNNAMED.match(name):
                canonical = name
                if name_key.get(name, key) != key:
                    sys.exit(f"merge_subsets: glyph {name} differs between subsets")
            else:
                canonical = next((c for c in key_names[key] if c not in used), None)
                if canonical is None:
                    number = len(name_key)
                    while f"glyph.{number}" in name_key:
                        number += 1
                    canonical = f"glyph.{number}"
            used.add(canonical)
            order.append(canonical)
            if canonical not in name_key:
                name_key[canonical] = key
                key_names[key].append(canonical)
        orders.append(order)
    return orders


def merged_order(orders):
    """One glyph order in which every font's glyphs keep their relative order."""
    after = defaultdict(set)
    pending = defaultdict(int)
    rank = {}
    for f, order in enumerate(orders):
        for i, name in enumerate(order):
            rank.setdefault(name, (f, i))
            pending.setdefault(name, 0)
            if i and name not in after[order[i - 1]]:
                after[order[i - 1]].add(name)
                pending[name] += 1
    ready = sorted((n for n, p in pending.items() if p == 0), key=rank.get)
    result = []
    while ready:
        name = ready.pop(0)
        result.append(name)
        for nxt in after[name]:
            pending[nxt] -= 1
            if pending[nxt] == 0:
                ready.append(nxt)
        ready.sort(key=rank.get)
    if len(result) != len(pending):
        sys.exit("merge_subsets: the subsets order their shared glyphs differently")
    return result


def nonzero(value):
    return value is not None and any(v for v in vars(value).values())


def zero(value):
    if value is not None:
        for attr, v in list(vars(value).items()):
            setattr(value, attr, None if hasattr(v, "DeltaFormat") else 0)


def layout_glyphs(path, names):
    """The glyphs of a subset that its layout tables were cut for: those of its cmap and
    what GSUB makes of them. Glyphs that are there only as parts of composites have no
    kerning in the subset."""
    font = TTFont(path)
    subsetter = subset.Subsetter(subset.Options(layout_features=["*"]))
    subsetter.populate(unicodes=font.getBestCmap().keys())
    subsetter._closure_glyphs(font)
    order = font.getGlyphOrder()
    return {names[order.index(g)] for g in subsetter.glyphs_gsubed}


def drop_known_pairs(font, earlier):
    """Takes the values out of the kerning pairs whose glyphs were both in one of the
    earlier subsets. Returns how many class-kerning groups had to be kept whole (their
    class 0 carries a value)."""
    if not earlier or "GPOS" not in font or not font["GPOS"].table.LookupList:
        return 0
    kept_whole = 0
    owners_of = {}

    def owners(glyph):
        if glyph not in owners_of:
            owners_of[glyph] = frozenset(j for j, names in enumerate(earlier) if glyph in names)
        return owners_of[glyph]

    def known(js):
        return set().union(*(earlier[j] for j in js)) if js else set()

    def coverage(glyphs):
        c = otTables.Coverage()
        c.glyphs = list(glyphs)
        return c

    def filter_pairs(st):
        nonlocal kept_whole
        if st.Format == 1:
            # A pair left out would fall through to the lookup's next subtable (often
            # class kerning); zero values keep it matched here without moving anything.
            for first, pair_set in zip(st.Coverage.glyphs, st.PairSet):
                skip = known(owners(first))
                for record in pair_set.PairValueRecord:
                    if record.SecondGlyph in skip:
                        zero(getattr(record, "Value1", None))
                        zero(getattr(record, "Value2", None))
            return [st]
        groups = defaultdict(list)
        for first in st.Coverage.glyphs:
            groups[owners(first)].append(first)
        if list(groups) == [frozenset()]:
            return [st]
        class1 = st.ClassDef1.classDefs if st.ClassDef1 else {}
        class2 = st.ClassDef2.classDefs if st.ClassDef2 else {}
        result = []
        for js, glyphs in groups.items():
            part = copy.copy(st)
            part.Coverage = coverage(glyphs)
            if js:
                rows = {class1.get(g, 0) for g in glyphs}
                if any(nonzero(st.Class1Record[r].Class2Record[0].Value1)
                       or nonzero(getattr(st.Class1Record[r].Class2Record[0], "Value2", None))
                       for r in rows):
                    kept_whole += 1
                else:
                    skip = known(js)
                    part.ClassDef2 = otTables.ClassDef()
                    part.ClassDef2.classDefs = {g: c for g, c in class2.items() if g not in skip}
            result.append(part)
        result.sort(key=lambda p: font.getGlyphID(p.Coverage.glyphs[0]))
        return result

    for lookup in font["GPOS"].table.LookupList.Lookup:
        subtables = []
        for st in lookup.SubTable:
            if lookup.LookupType == 9 and st.ExtensionLookupType == 2:
                for part in filter_pairs(st.ExtSubTable):
                    ext = copy.copy(st)
                    ext.ExtSubTable = part
                    subtables.append(ext)
            elif lookup.LookupType == 2:
                subtables.extend(filter_pairs(st))
            else:
                subtables.append(st)
        lookup.SubTable = subtables
        lookup.SubTableCount = len(subtables)
    return kept_whole


def dedupe_gdef(font, order):
    """Glyphs shared by several subsets appear once in GDEF's per-glyph lists."""
    if "GDEF" not in font:
        return
    gdef = font["GDEF"].table
    ids = {name: i for i, name in enumerate(order)}
    for attr, items, count in (("LigCaretList", "LigGlyph", "LigGlyphCount"),
                               ("AttachList", "AttachPoint", "GlyphCount")):
        table = getattr(gdef, attr, None)
        if not table:
            continue
        first = {}
        for glyph, item in zip(table.Coverage.glyphs, getattr(table, items)):
            first.setdefault(glyph, item)
        glyphs = sorted(first, key=ids.get)
        table.Coverage.glyphs = glyphs
        setattr(table, items, [first[g] for g in glyphs])
        setattr(table, count, len(glyphs))


def sort_features(font):
    """Feature records in tag order, as the OpenType format asks; the merger leaves them
    in the order of the subsets."""
    for tag in ("GSUB", "GPOS"):
        if tag not in font or not font[tag].table.FeatureList:
            continue
        table = font[tag].table
        records = table.FeatureList.FeatureRecord
        order = sorted(range(len(records)), key=lambda i: records[i].FeatureTag)
        index = {old: new for new, old in enumerate(order)}
        table.FeatureList.FeatureRecord = [records[i] for i in order]
        for script in table.ScriptList.ScriptRecord:
            systems = [script.Script.DefaultLangSys] + [r.LangSys for r in script.Script.LangSysRecord]
            for system in filter(None, systems):
                system.FeatureIndex = sorted(index[i] for i in system.FeatureIndex)
                if system.ReqFeatureIndex != 0xFFFF:
                    system.ReqFeatureIndex = index[system.ReqFeatureIndex]


def set_names(font, family, weight):
    style = STYLE_NAMES[weight]
    ribbi = "Bold" if weight == 700 else "Regular"
    ps_family = family.replace(" ", "")
    old = font["name"]
    kept = {}
    for record in old.names:
        if record.nameID in KEPT_NAME_IDS and record.platformID == 3 and record.langID == 0x409:
            kept[record.nameID] = record.toUnicode()
    version = "%.3f" % font["head"].fontRevision
    kept.update({
        1: family,
        2: ribbi,
        3: f"{version};{ps_family}-{style}",
        4: f"{family} {style}",
        6: f"{ps_family}-{style}",
        16: family,
        17: style,
    })
    name = newTable("name")
    name.names = []
    for name_id, text in sorted(kept.items()):
        name.setName(text, name_id, 3, 1, 0x409)
    font["name"] = name

    os2 = font["OS/2"]
    os2.usWeightClass = weight
    os2.fsSelection &= ~(0x01 | 0x20 | 0x40)  # italic, bold, regular
    os2.fsSelection |= 0x20 if weight == 700 else 0x40
    font["head"].macStyle = 0x01 if weight == 700 else 0


def merge(family, weight, subset_files, out):
    with tempfile.TemporaryDirectory() as tmp:
        plain = []
        for i, path in enumerate(subset_files):
            ttf = os.path.join(tmp, f"in{i}.ttf")
            decompress(path, ttf)
            plain.append(ttf)

        orders = canonical_orders([TTFont(p) for p in plain])
        order = merged_order(orders)

        sources, renamed, earlier, kept_whole = [], [], [], 0
        cmap = {}
        for i, (path, names) in enumerate(zip(plain, orders)):
            font = TTFont(path)
            font.setGlyphOrder(names)
            for tag in font.keys():
                font[tag]  # decompile every table under the new names
            for code, glyph in font.getBestCmap().items():
                if cmap.setdefault(code, glyph) != glyph:
                    sys.exit(f"merge_subsets: U+{code:04X} maps to different glyphs")
            kept_whole += drop_known_pairs(font, earlier)
            earlier.append(layout_glyphs(path, names))
            post = font["post"]
            post.formatType, post.extraNames, post.mapping = 2.0, [], {}
            path = os.path.join(tmp, f"renamed{i}.ttf")
            font.save(path)
            sources.append(font)
            renamed.append(path)

        # The shared glyphs keep their names; the order keeps every subset's own order.
        fontTools.merge.computeMegaGlyphOrder = lambda merger, _: setattr(merger, "glyphOrder", order)
        merged = Merger(Options(drop_tables=["STAT"])).merge(renamed)

    # The merger strips the instructions of all but the first font's glyphs; the subsets
    # share one set of hinting programs, so every glyph gets its own back.
    hinting = {tag: {s.getTableData(tag) if tag in s else None for s in sources}
               for tag in ("fpgm", "prep", "cvt ")}
    same_hinting = all(len(v) == 1 for v in hinting.values())
    merged["glyf"].glyphOrder = list(order)  # the merger lists shared glyphs once per font
    owner = {}
    for font in sources:
        for name in font.getGlyphOrder():
            owner.setdefault(name, font)
    for name in order:
        glyph = owner[name]["glyf"][name]
        if not same_hinting:
            glyph.removeHinting()
        merged["glyf"].glyphs[name] = glyph
    if not same_hinting:
        for tag in ("fpgm", "prep", "cvt "):
            if tag in merged:
                del merged[tag]
        print(f"merge_subsets: {family} {weight}: the subsets' hinting differs; dropped it",
              file=sys.stderr)

    if "BASE" in sources[0]:
        merged["BASE"] = sources[0]["BASE"]
    dedupe_gdef(merged, order)
    sort_features(merged)
    set_names(merged, family, weight)
    merged["post"].formatType = 3.0
    merged["OS/2"].recalcUnicodeRanges(merged)
    merged["OS/2"].recalcAvgCharWidth(merged)
    first = TTFont(subset_files[0])["head"]  # the same input, the same bytes
    merged["head"].created, merged["head"].modified = first.created, first.modified
    merged.recalcTimestamp = False
    merged.flavor = "woff2" if out.endswith(".woff2") else None
    merged.save(out)
    if kept_whole:
        print(f"merge_subsets: {family} {weight}: {kept_whole} kerning groups kept whole",
              file=sys.stderr)
    return len(order)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--family", required=True)
    parser.add_argument("--weight", required=True, type=int, choices=sorted(STYLE_NAMES))
    parser.add_argument("--out", required=True)
    parser.add_argument("subsets", nargs="+")
    args = parser.parse_args()
    glyphs = merge(args.family, args.weight, args.subsets, args.out)
    print(f"{os.path.basename(args.out)}: {glyphs} glyphs, {os.path.getsize(args.out)} bytes")


if __name__ == "__main__":
    main()
