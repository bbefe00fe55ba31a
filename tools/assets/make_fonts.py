#!/usr/bin/env python3
"""Puts the game's three fonts into the runtime tree, each with its licence beside it.

  Fonts/Rambla-Bold.otf      Cabin Bold (Debian fonts-cabin), copied unchanged.
  Fonts/Digital-7MonoA.ttf   a strictly monospaced seven-segment face derived from DSEG7 Classic Bold
                             (Debian fonts-dseg), see build_number_font().
  Fonts/DejaVuSans-Bold.ttf  the fallback for glyphs the other two lack (Debian fonts-dejavu-core).

The meters draw dim "8" ghost digits under the red value, right-aligned in the same box, so every glyph
a formatted amount can contain must have the digit advance: DSEG draws its period with zero advance
(into the previous cell) and has no comma or no-break space, so we re-space and add those glyphs.
DSEG's licence reserves its name; the derived face is therefore renamed.

Usage: make_fonts.py --out ASSET_DIR [--list | --inputs | --unchanged]
"""
import argparse
import os
import shutil
import sys

CABIN_BOLD = "/usr/share/fonts/opentype/cabin/Cabin-Bold.otf"
CABIN_COPYRIGHT = "/usr/share/doc/fonts-cabin/copyright"
DSEG7_BOLD = "/usr/share/fonts/truetype/dseg/DSEG7Classic-Bold.ttf"
DSEG_COPYRIGHT = "/usr/share/doc/fonts-dseg/copyright"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
DEJAVU_COPYRIGHT = "/usr/share/doc/fonts-dejavu-core/copyright"

OUTPUTS = [
    "Fonts/Rambla-Bold.otf", "Fonts/Rambla-Bold.LICENSE.txt",
    "Fonts/Digital-7MonoA.ttf", "Fonts/Digital-7MonoA.LICENSE.txt",
    "Fonts/DejaVuSans-Bold.ttf", "Fonts/DejaVuSans-Bold.LICENSE.txt",
]
# Outputs that are a Debian package's font file byte for byte (a package may link to it instead).
UNCHANGED = [("Fonts/Rambla-Bold.otf", CABIN_BOLD), ("Fonts/DejaVuSans-Bold.ttf", DEJAVU_BOLD)]
INPUTS = [CABIN_BOLD, CABIN_COPYRIGHT, DSEG7_BOLD, DSEG_COPYRIGHT, DEJAVU_BOLD, DEJAVU_COPYRIGHT]

NUMBER_FAMILY = "Quintaro Segments"
# Units of the 1000-unit em: advance of every digit and separator, digit size, dot radius.
CELL, DIGIT_WIDTH, DIGIT_HEIGHT, DOT_RADIUS = 420, 340, 800, 42

# Group and decimal separators of the locales we expect, all drawn in a full digit cell.
BLANK_SEPARATORS = [0x0020, 0x00A0, 0x2007, 0x2009, 0x202F]   # spaces, no-break and narrow no-break
TICK_SEPARATORS = [0x0027, 0x2019, 0x02BC]                      # apostrophe forms (Swiss grouping)


def licence_text(source_copyright, note):
    with open(source_copyright, encoding="utf-8") as f:
        return note.rstrip() + "\n\n" + "-" * 72 + "\n" + f.read()


def build_number_font(src, dst):
    from fontTools.ttLib import TTFont
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.pens.transformPen import TransformPen

    font = TTFont(src)
    glyf, hmtx = font["glyf"], font["hmtx"]
    cmap = font.getBestCmap()
    old_cell = hmtx[cmap[ord("8")]][0]
    glyph_set = font.getGlyphSet()
    order = font.getGlyphOrder()

    # DSEG's digits are nearly square cells; a meter box must hold "888,888,888" at the label's font
    # size, so the face is condensed to a CELL-unit advance and its digits scaled to DIGIT_HEIGHT.
    cell, sx, sy = CELL, DIGIT_WIDTH / 618.0, DIGIT_HEIGHT / 1000.0

    new_glyphs, new_metrics = {}, {}
    for name in order:
        advance = hmtx[name][0]
        new_advance = cell if advance == old_cell else int(round(advance * sx * 1.2))
        pen = TTGlyphPen(None)
        matrix = (sx, 0, 0, sy, new_advance / 2 - advance / 2 * sx, 0)
        glyph_set[name].draw(TransformPen(pen, matrix))
        new_glyphs[name] = pen.glyph()
        new_metrics[name] = new_advance

    def circle(pen, cx, cy, r):
        k = r * 0.41421356  # tan(22.5 deg): eight quadratic arcs
        pts = [(cx + r, cy), (cx + r, cy - k), (cx + r * 0.7071, cy - r * 0.7071), (cx + k, cy - r),
               (cx, cy - r), (cx - k, cy - r), (cx - r * 0.7071, cy - r * 0.7071), (cx - r, cy - k),
               (cx - r, cy), (cx - r, cy + k), (cx - r * 0.7071, cy + r * 0.7071), (cx - k, cy + r),
               (cx, cy + r), (cx + k, cy + r), (cx + r * 0.7071, cy + r * 0.7071), (cx + r, cy + k)]
        pen.moveTo(pts[0])
        for i in range(1, 16, 2):
            pen.qCurveTo(pts[i], pts[(i + 1) % 16])
        pen.closePath()

    c, r = cell / 2, DOT_RADIUS

    def add(name, draw):
        pen = TTGlyphPen(None)
        draw(pen)
        new_glyphs[name] = pen.glyph()
        new_metrics[name] = cell
        if name not in order:
            order.append(name)

    add("period.cell", lambda pen: circle(pen, c, r, r))

    def comma(pen):
        # A raised dot with a tail to the baseline: the face has no room below the baseline.
        circle(pen, c + 8, 2.6 * r, r)
        pen.moveTo((c - 4, 2.6 * r + 10))
        pen.lineTo((c + 8 + r, 2.4 * r))
        pen.lineTo((c - r * 0.4, 0))
        pen.lineTo((c - r * 1.5, 0))
        pen.closePath()
    add("comma.cell", comma)

    def tick(pen):
        top = DIGIT_HEIGHT
        pen.moveTo((c - r * 0.5, top))
        pen.lineTo((c + r * 1.1, top))
        pen.lineTo((c - r * 0.2, top - 4.5 * r))
        pen.lineTo((c - r * 1.2, top - 4.5 * r))
        pen.closePath()
    add("tick.cell", tick)
    add("space.cell", lambda pen: None)

    font.setGlyphOrder(order)
    for name in order:
        glyph = new_glyphs[name]
        glyph.recalcBounds(glyf)
        glyf[name] = glyph
        hmtx[name] = (new_metrics[name], getattr(glyph, "xMin", 0))

    mapping = {ord("."): "period.cell", ord(","): "comma.cell", 0x066B: "comma.cell", 0x066C: "tick.cell"}
    mapping.update({cp: "space.cell" for cp in BLANK_SEPARATORS})
    mapping.update({cp: "tick.cell" for cp in TICK_SEPARATORS})
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap.update(mapping)

    # Line box: digits stand on the baseline; the box is one em so labels centre the digits.
    ascent, descent = DIGIT_HEIGHT + (1000 - DIGIT_HEIGHT) // 2, -((1000 - DIGIT_HEIGHT) // 2)
    hhea, os2 = font["hhea"], font["OS/2"]
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, descent, 0
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, descent, 0
    os2.usWinAscent, os2.usWinDescent = ascent, -descent
    os2.xAvgCharWidth = cell
    hhea.advanceWidthMax = max(m for m in new_metrics.values())
    font["post"].isFixedPitch = 1
    font["maxp"].recalc(font)

    # The colon of the countdown stays narrow (a clock reads better that way); the countdown is centred.
    name_table = font["name"]
    for record in list(name_table.names):
        if record.nameID in (1, 3, 4, 6, 16, 17, 19):
            name_table.removeNames(nameID=record.nameID)
    name_table.setName(NUMBER_FAMILY, 1, 3, 1, 0x409)
    name_table.setName(NUMBER_FAMILY + " Bold", 4, 3, 1, 0x409)
    name_table.setName(NUMBER_FAMILY.replace(" ", "") + "-Bold", 6, 3, 1, 0x409)
    name_table.setName(NUMBER_FAMILY + " Bold; derived from DSEG7 Classic Bold 0.46", 3, 3, 1, 0x409)
    name_table.setName("88,888", 19, 3, 1, 0x409)
    # The head table keeps DSEG's own dates: a derived font stamped with the time it was made would
    # differ between two builds of the same source.
    font.recalcTimestamp = False
    font.save(dst)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", help="the runtime tree to write into")
    parser.add_argument("--list", action="store_true", help="print the outputs, one per line, and stop")
    parser.add_argument("--inputs", action="store_true", help="print the system files read, and stop")
    parser.add_argument("--unchanged", action="store_true",
                        help="print 'OUTPUT SOURCE' for each font copied unchanged, and stop")
    args = parser.parse_args()
    if args.unchanged:
        print("\n".join("%s %s" % pair for pair in UNCHANGED))
        return 0
    if args.inputs:
        print("\n".join(INPUTS))
        return 0
    if args.list:
        print("\n".join(OUTPUTS))
        return 0
    if not args.out:
        parser.error("--out is required")
    missing = [p for p in INPUTS if not os.path.exists(p)]
    if missing:
        print("make_fonts: missing " + ", ".join(missing) + " (install tools/debian-packages.txt)",
              file=sys.stderr)
        return 1
    fonts = os.path.join(args.out, "Fonts")
    os.makedirs(fonts, exist_ok=True)

    shutil.copyfile(CABIN_BOLD, os.path.join(fonts, "Rambla-Bold.otf"))
    with open(os.path.join(fonts, "Rambla-Bold.LICENSE.txt"), "w", encoding="utf-8") as f:
        f.write(licence_text(CABIN_COPYRIGHT,
                             "Rambla-Bold.otf is Cabin Bold by Pablo Impallari and Igino Marini, taken\n"
                             "unchanged from the Debian package fonts-cabin; only the file is renamed."))

    build_number_font(DSEG7_BOLD, os.path.join(fonts, "Digital-7MonoA.ttf"))
    with open(os.path.join(fonts, "Digital-7MonoA.LICENSE.txt"), "w", encoding="utf-8") as f:
        f.write(licence_text(DSEG_COPYRIGHT,
                             "Digital-7MonoA.ttf (family \"" + NUMBER_FAMILY + "\") is a Modified Version of\n"
                             "DSEG7 Classic Bold 0.46 by keshikan, from the Debian package fonts-dseg.\n"
                             "Changes: the period is re-spaced to the digit advance, and a comma, an\n"
                             "apostrophe tick and blank separators, all of the digit advance, are added;\n"
                             "the family is renamed because the licence reserves the name \"DSEG\".\n"
                             "It is distributed under the SIL Open Font License 1.1, below."))

    shutil.copyfile(DEJAVU_BOLD, os.path.join(fonts, "DejaVuSans-Bold.ttf"))
    with open(os.path.join(fonts, "DejaVuSans-Bold.LICENSE.txt"), "w", encoding="utf-8") as f:
        f.write(licence_text(DEJAVU_COPYRIGHT,
                             "DejaVuSans-Bold.ttf is taken unchanged from the Debian package\n"
                             "fonts-dejavu-core."))
    return 0


if __name__ == "__main__":
    sys.exit(main())
