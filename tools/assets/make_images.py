#!/usr/bin/env python3
"""Draws every picture of the game as SVG and renders it to PNG, plus the 9-slice table.

One red-white-blue cabinet: navy body, red and white trim, gold and chrome details. Every picture is
drawn at its native size in design units (one pixel per unit); the layout that the sizes must fit is
the main screen's (reel windows 170 x 280 at x = -195, 0, 195 and y = -100, lights on a ring from
x = -295 to 295 and y = -248 to 48, meters at y = -310, buttons at y = -400 on a 110-unit pitch, title
band 640 x 220 at y = 460).

Usage: make_images.py --out ASSET_DIR [--jobs N] [--list]
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # the build must not write into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import svgkit  # noqa: E402
from svgkit import Doc, linear, radial, drop_shadow, glow, star_points  # noqa: E402

CABIN_BOLD = "/usr/share/fonts/opentype/cabin/Cabin-Bold.otf"

NAVY_DEEP = "#040b2a"
NAVY_DARK = "#06103a"
NAVY = "#0d2266"
BLUE = "#1f4fd1"
BLUE_LIGHT = "#6f9bff"
RED = "#d3122f"
RED_DARK = "#7e0819"
RED_LIGHT = "#ff5a6e"
WHITE = "#ffffff"
SILVER = "#d5dbea"
SILVER_DARK = "#8a97bb"
GOLD = "#f6c445"
GOLD_DARK = "#a86f0c"
GOLD_LIGHT = "#fff3c0"
GREEN = "#23a84a"

SYMBOL_CODES = [0, 1, 2, 3, 4, 50, 51, 52, 53, 60, 61, 62, 63, 70, 71, 72, 73]
CELL_W, CELL_H = 160, 90          # symbol pictures; the reels draw them at 0.95 on a 90-unit pitch
GLOW_PAD_X, GLOW_PAD_Y = 8, 5     # the "_on" glow is a little larger than the cell, centred on it

# name: (left, top, right, bottom) in pixels; the platform layer keeps these borders unscaled.
SLICES = {
    "Images/popup_empty": (64, 64, 64, 64),
    "Images/bt_blue": (30, 26, 30, 28),
    "Images/bt_green": (30, 26, 30, 28),
    "Images/bt_gray": (30, 26, 30, 28),
    "Images/number_bg": (14, 14, 14, 14),
    "Images/reel": (12, 40, 12, 40),
    "Images/reel_cover": (14, 72, 14, 72),
}

FACE = None


def face():
    global FACE
    if FACE is None:
        FACE = svgkit.Face(CABIN_BOLD)
    return FACE


def text(doc, s, size, x, y, fill, anchor="middle", stroke=None, stroke_width=0, tracking=0.0,
         max_width=None, centre=True, extra=""):
    """A caps label centred on y (or with its baseline on y when centre is False)."""
    base = y + face().cap_middle(size) if centre else y
    d = face().path(s, size, x, base, anchor, tracking, max_width)
    out = ""
    if stroke:
        out += ('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" %s/>'
                % (d, stroke, stroke, stroke_width, extra))
    out += '<path d="%s" fill="%s" %s/>' % (d, fill, extra)
    return out


def outlined_text(doc, s, size, x, y, fill, layers, tracking=0.0, max_width=None, shadow=None):
    """Text drawn as stacked outlines, widest first: layers are (colour, width)."""
    base = y + face().cap_middle(size)
    d = face().path(s, size, x, base, "middle", tracking, max_width)
    out = ""
    if shadow:
        out += ('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
                'transform="translate(%s,%s)"/>' % (d, shadow[0], shadow[0], layers[0][1], shadow[1], shadow[2]))
    for colour, width in layers:
        out += ('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
                % (d, colour, colour, width))
    out += '<path d="%s" fill="%s"/>' % (d, fill)
    return out


# ---------------------------------------------------------------------------------------------------
# Symbols. Each returns SVG drawn in a 160 x 90 cell whose origin is the top left corner.

SEVEN_SHAPE = [(0.00, 0.00), (1.00, 0.00), (1.00, 0.19), (0.60, 1.00), (0.21, 1.00), (0.61, 0.23),
               (0.17, 0.23), (0.14, 0.36), (0.00, 0.36)]

# The red and the blue symbols differ in lightness as well as in hue, so that they stay apart in
# greyscale and for players who do not see red from blue (their mean relative luminance lies at
# least 0.1 apart, checked by tests/assets/SymbolLightnessTest.cpp): a brighter red and a deeper
# blue than the cabinet's own.
SYMBOL_RED = [(0, "#ff96a3"), (0.45, "#fa3a52"), (1, "#c01a32")]
SYMBOL_BLUE = [(0, "#3a60d0"), (0.45, "#19369a"), (1, "#102678")]
# The blue bar's word in silver rather than white: white letters would make up its lightness.
SYMBOL_BLUE_INK = "#c3cdea"

SEVEN_STYLES = {
    2: ("red7", SYMBOL_RED, NAVY_DARK, WHITE),
    3: ("white7", [(0, WHITE), (0.55, "#eef1f8"), (1, "#a9b3cc")], NAVY_DARK, RED),
    4: ("blue7", SYMBOL_BLUE, NAVY_DEEP, WHITE),
}

BAR_STYLES = {
    5: ("bluebar", SYMBOL_BLUE, SYMBOL_BLUE_INK, NAVY_DARK),
    6: ("whitebar", [(0, WHITE), (0.55, "#eef1f8"), (1, "#aab4cc")], BLUE, WHITE),
    7: ("redbar", SYMBOL_RED, WHITE, NAVY_DARK),
}


def seven(doc, code, cx, cy, height):
    ident, stops, outline, inner = SEVEN_STYLES[code]
    w = height * 0.74
    x0, y0 = cx - w / 2 + 2, cy - height / 2
    pts = " ".join("%.2f,%.2f" % (x0 + px * w, y0 + py * height) for px, py in SEVEN_SHAPE)
    fill = linear(doc, ident, stops, 0, 0, 0.3, 1)
    sh = drop_shadow(doc, "symshadow", 0, 2, 1.6, 0.45)
    clip = "clip7_%d_%d_%d" % (code, int(cx), int(cy))
    doc.define(clip, '<clipPath id="%s"><polygon points="%s"/></clipPath>' % (clip, pts))
    # Outline, fill, then an inner rim: a stroke clipped to the shape shows only its inner half.
    return ('<g filter="%s"><polygon points="%s" fill="%s" stroke="%s" stroke-width="7" stroke-linejoin="round"/>'
            '<polygon points="%s" fill="%s"/>'
            '<polygon points="%s" fill="none" stroke="%s" stroke-width="3" stroke-opacity="0.55" '
            'clip-path="url(#%s)"/></g>'
            % (sh, pts, outline, outline, pts, fill, pts, inner, clip))


def bar(doc, family, cx, cy, w=106, h=46):
    ident, stops, text_fill, text_stroke = BAR_STYLES[family]
    fill = linear(doc, ident, stops)
    sh = drop_shadow(doc, "symshadow", 0, 2, 1.6, 0.45)
    x, y = cx - w / 2, cy - h / 2
    out = ('<g filter="%s"><rect x="%.1f" y="%.1f" width="%d" height="%d" rx="9" fill="%s" stroke="%s" '
           'stroke-width="4"/>' % (sh, x, y, w, h, fill, NAVY_DARK))
    out += ('<rect x="%.1f" y="%.1f" width="%d" height="%d" rx="6" fill="none" stroke="%s" '
            'stroke-opacity="0.55" stroke-width="1.5"/>' % (x + 4, y + 4, w - 8, h - 8, WHITE if family != 6 else BLUE))
    out += text(doc, "BAR", 31, cx, cy + 1, text_fill, stroke=text_stroke, stroke_width=3.2, tracking=1.5)
    return out + "</g>"


def arrow(cx, cy, up, size=20):
    h = size * 0.9
    if up:
        pts = "%.1f,%.1f %.1f,%.1f %.1f,%.1f" % (cx, cy - h / 2, cx + size / 2, cy + h / 2, cx - size / 2, cy + h / 2)
    else:
        pts = "%.1f,%.1f %.1f,%.1f %.1f,%.1f" % (cx - size / 2, cy - h / 2, cx + size / 2, cy - h / 2, cx, cy + h / 2)
    return ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2.6" stroke-linejoin="round"/>'
            % (pts, GOLD, NAVY_DARK))


def nudge_marks(mark, cx, cy, half_span=66):
    """Mark 1 points down (comes down from above), 2 up (comes up from below), 3 both."""
    out = ""
    for x in (cx - half_span, cx + half_span):
        if mark == 1:
            out += arrow(x, cy, False)
        elif mark == 2:
            out += arrow(x, cy, True)
        elif mark == 3:
            out += arrow(x, cy - 12, True, 17) + arrow(x, cy + 12, False, 17)
    return out


def wild(doc, cx, cy):
    star_fill = linear(doc, "wildstar", [(0, GOLD_LIGHT), (0.45, GOLD), (1, GOLD_DARK)])
    ribbon = linear(doc, "wildribbon", [(0, RED_LIGHT), (0.5, RED), (1, RED_DARK)])
    sh = drop_shadow(doc, "symshadow", 0, 2, 1.6, 0.45)
    out = '<g filter="%s">' % sh
    out += ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
            % (star_points(cx, cy - 1, 44, 19), star_fill, NAVY_DARK))
    rw, rh = 134, 30
    x, y = cx - rw / 2, cy - rh / 2 + 8
    notch = ("%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f"
             % (x, y, x + rw, y, x + rw - 9, y + rh / 2, x + rw, y + rh, x, y + rh, x + 9, y + rh / 2))
    out += ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="3.5" stroke-linejoin="round"/>'
            % (notch, ribbon, NAVY_DARK))
    out += text(doc, "WILD", 25, cx, y + rh / 2, WHITE, stroke=NAVY_DARK, stroke_width=3, tracking=2.5)
    return out + "</g>"


def symbol(doc, code, cx=CELL_W / 2, cy=CELL_H / 2):
    if code == 0:
        return ""
    if code == 1:
        return wild(doc, cx, cy)
    if code in (2, 3, 4):
        return seven(doc, code, cx, cy, 78)
    family, mark = code // 10, code % 10
    body = bar(doc, family, cx, cy, 100 if mark else 112, 46)
    return body + nudge_marks(mark, cx, cy)


def item_picture(code):
    doc = Doc(CELL_W, CELL_H)
    doc.add(symbol(doc, code))
    return doc


def item_glow_picture(code):
    doc = Doc(CELL_W + 2 * GLOW_PAD_X, CELL_H + 2 * GLOW_PAD_Y)
    if code == 0:
        halo = radial(doc, "blankglow", [(0, GOLD_LIGHT, 0.9), (0.55, GOLD, 0.45), (1, GOLD, 0)])
        doc.add('<ellipse cx="%d" cy="%d" rx="80" ry="44" fill="%s"/>' % (doc.width / 2, doc.height / 2, halo))
        return doc
    f = glow(doc, "itemglow", "#ffe066", 4.0, 1.0, 0.2)
    doc.add('<g filter="%s" transform="translate(%d,%d)">%s</g>' % (f, GLOW_PAD_X, GLOW_PAD_Y, symbol(doc, code)))
    return doc


# ---------------------------------------------------------------------------------------------------
# Reels, lights, payline, meters.

def reel_picture():
    doc = Doc(170, 280)
    g = linear(doc, "reelface", [(0, "#b9c1d6"), (0.12, "#eef1f8"), (0.5, WHITE), (0.88, "#eef1f8"),
                                 (1, "#b9c1d6")], 0, 0, 1, 0)
    doc.add('<rect width="170" height="280" fill="%s"/>' % g)
    return doc


def reel_cover_picture():
    doc = Doc(194, 280)
    chrome = linear(doc, "chromeside", [(0, "#3a4a7a"), (0.35, "#f2f5fb"), (0.6, SILVER_DARK), (1, "#26335e")],
                    0, 0, 1, 0)
    top = linear(doc, "shadetop", [(0, NAVY_DEEP, 0.85), (0.35, NAVY_DEEP, 0.35), (1, NAVY_DEEP, 0)])
    bottom = linear(doc, "shadebottom", [(0, NAVY_DEEP, 0), (0.65, NAVY_DEEP, 0.35), (1, NAVY_DEEP, 0.85)])
    doc.add('<rect x="12" y="0" width="170" height="72" fill="%s"/>' % top)
    doc.add('<rect x="12" y="208" width="170" height="72" fill="%s"/>' % bottom)
    doc.add('<rect x="12" y="0" width="170" height="3" fill="%s"/>' % NAVY_DEEP)
    doc.add('<rect x="12" y="277" width="170" height="3" fill="%s"/>' % NAVY_DEEP)
    for x in (0, 182):
        doc.add('<rect x="%d" y="0" width="12" height="280" fill="%s"/>' % (x, chrome))
        doc.add('<rect x="%d" y="0" width="1" height="280" fill="%s"/>' % (x, NAVY_DEEP))
        doc.add('<rect x="%d" y="0" width="1" height="280" fill="%s"/>' % (x + 11, NAVY_DEEP))
    return doc


def light_off_picture():
    doc = Doc(24, 24)
    glass = radial(doc, "bulboff", [(0, "#fffaf0"), (0.5, "#d9c9a4"), (1, "#6b5a3c")], 0.4, 0.35, 0.6)
    doc.add('<circle cx="12" cy="12" r="10.5" fill="%s" stroke="#aeb8d2" stroke-width="2"/>' % NAVY_DARK)
    doc.add('<circle cx="12" cy="12" r="7.5" fill="%s"/>' % glass)
    return doc


def light_on_picture():
    doc = Doc(32, 32)
    halo = radial(doc, "bulbhalo", [(0, "#fff8d0", 0.95), (0.45, GOLD, 0.55), (1, GOLD, 0)])
    core = radial(doc, "bulbon", [(0, WHITE), (0.45, "#fff6c8"), (0.85, "#ffd23a"), (1, "#e89a00")], 0.42, 0.38, 0.6)
    doc.add('<circle cx="16" cy="16" r="16" fill="%s"/>' % halo)
    doc.add('<circle cx="16" cy="16" r="8" fill="%s"/>' % core)
    doc.add('<circle cx="13.5" cy="13" r="2.4" fill="%s" fill-opacity="0.9"/>' % WHITE)
    return doc


def payline_picture():
    w, h = 460, 16
    doc = Doc(w, h)
    line = linear(doc, "payline", [(0, RED_LIGHT), (0.5, RED), (1, RED_DARK)])
    doc.add('<rect x="10" y="5" width="%d" height="7" rx="2" fill="%s" fill-opacity="0.55"/>' % (w - 20, NAVY_DEEP))
    doc.add('<rect x="10" y="4" width="%d" height="6" rx="2" fill="%s"/>' % (w - 20, line))
    doc.add('<rect x="10" y="4" width="%d" height="1.2" fill="%s" fill-opacity="0.8"/>' % (w - 20, WHITE))
    for x, d in ((1, 1), (w - 1, -1)):
        pts = "%d,1 %d,8 %d,15" % (x, x + 15 * d, x)
        doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
                % (pts, GOLD, NAVY_DARK))
    return doc


def number_bg_picture():
    doc = Doc(64, 56)
    bezel = linear(doc, "bezel", [(0, "#f4f6fb"), (0.45, SILVER_DARK), (1, "#1d2850")])
    lcd = linear(doc, "lcd", [(0, "#0b0306"), (0.5, "#14060a"), (1, "#1e0a10")])
    doc.add('<rect x="1" y="1" width="62" height="54" rx="10" fill="%s" stroke="%s" stroke-width="2"/>'
            % (bezel, NAVY_DEEP))
    doc.add('<rect x="6" y="6" width="52" height="44" rx="6" fill="%s" stroke="#000" stroke-width="1.5"/>' % lcd)
    doc.add('<rect x="8" y="8" width="48" height="2" fill="#ffffff" fill-opacity="0.06"/>')
    return doc


# ---------------------------------------------------------------------------------------------------
# Buttons.

BUTTON_COLOURS = {
    "red": ([(0, "#ff7080"), (0.5, RED), (1, "#9c0b22")], "#5c0412", RED_LIGHT),
    "blue": ([(0, "#86acff"), (0.5, BLUE), (1, "#142f8a")], "#071a55", BLUE_LIGHT),
    "white": ([(0, WHITE), (0.55, "#e6eaf4"), (1, "#a6b1cc")], "#5a6890", WHITE),
    "gold": ([(0, GOLD_LIGHT), (0.5, GOLD), (1, "#c98a12")], "#7a4e06", "#fff7d6"),
    "green": ([(0, "#7ee29a"), (0.5, GREEN), (1, "#136b2c")], "#0b4219", "#a8f5bd"),
    "gray": ([(0, "#d0d5df"), (0.5, "#8d95a6"), (1, "#5a6170")], "#363b46", "#e2e6ee"),
}


def button_body(doc, colour, x, y, w, h, r, pressed, depth=7, lit_id=None):
    """A raised candy button: a dark base under a gradient face, with gloss. Pressed sinks the face."""
    stops, base, light = BUTTON_COLOURS[colour]
    if pressed:
        stops = [(s[0], light if i == 0 else s[1]) for i, s in enumerate(stops)]
    fid = "face_%s_%d" % (colour, int(pressed))
    fill = linear(doc, fid, stops)
    gloss = linear(doc, "gloss", [(0, WHITE, 0.75), (1, WHITE, 0.05)])
    sink = depth - 3 if pressed else 0
    out = ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>'
           % (x, y + 2, w, h - 2, r, base, NAVY_DEEP))
    fy, fh = y + sink, h - depth
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>'
            % (x, fy, w, fh, r, fill, NAVY_DEEP))
    if pressed:
        lit = radial(doc, "pressedlit_%s" % colour, [(0, WHITE, 0.55), (1, WHITE, 0)], 0.5, 0.5, 0.6)
        out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s"/>' % (x, fy, w, fh, r, lit)
    gh = fh * 0.46
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s"/>'
            % (x + 5, fy + 3, w - 10, gh, max(r - 4, 2), gloss))
    return out, fy + fh / 2


CANVAS_W, CANVAS_H = 104, 88
SPIN_W = 116


def label_two_lines(doc, top, bottom, cx, cy, fill, stroke):
    out = text(doc, top, 17, cx, cy - 14, fill, stroke=stroke, stroke_width=3, tracking=1.5)
    out += text(doc, bottom, 27, cx, cy + 9, fill, stroke=stroke, stroke_width=3.5, tracking=1, max_width=84)
    return out


def trophy(doc, cx, cy, s=1.0):
    gold = linear(doc, "trophy", [(0, GOLD_LIGHT), (0.5, GOLD), (1, GOLD_DARK)])
    def p(x, y):
        return "%.1f,%.1f" % (cx + x * s, cy + y * s)
    cup = "M%s L%s Q%s %s Q%s %s Z" % (p(-13, -16), p(13, -16), p(13, 6), p(0, 8), p(-13, 6), p(-13, -16))
    out = ('<path d="M%s Q%s %s M%s Q%s %s" fill="none" stroke="%s" stroke-width="%.1f"/>'
           % (p(-13, -12), p(-24, -10), p(-11, 2), p(13, -12), p(24, -10), p(11, 2), NAVY_DARK, 6 * s))
    out += ('<path d="M%s Q%s %s M%s Q%s %s" fill="none" stroke="%s" stroke-width="%.1f"/>'
            % (p(-13, -12), p(-24, -10), p(-11, 2), p(13, -12), p(24, -10), p(11, 2), GOLD, 3 * s))
    out += '<path d="%s" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % (cup, gold, NAVY_DARK)
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="%s" stroke-width="2"/>'
            % (cx - 3 * s, cy + 7 * s, 6 * s, 7 * s, gold, NAVY_DARK))
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="2" fill="%s" stroke="%s" stroke-width="2.5"/>'
            % (cx - 11 * s, cy + 13 * s, 22 * s, 6 * s, gold, NAVY_DARK))
    out += '<polygon points="%s" fill="%s"/>' % (star_points(cx, cy - 5 * s, 6 * s, 2.6 * s), WHITE)
    return out


def main_button(name, pressed):
    w = SPIN_W if name == "spin" else CANVAS_W
    doc = Doc(w, CANVAS_H)
    colour = {"spin": "red", "betmax": "blue", "betone": "white", "leader": "blue", "free": "gold"}[name]
    body, cy = button_body(doc, colour, 4, 4, w - 8, CANVAS_H - 8, 16, pressed, depth=9)
    doc.add(body)
    cx = w / 2
    if name == "spin":
        doc.add(text(doc, "SPIN", 33, cx, cy, WHITE, stroke=NAVY_DARK, stroke_width=4.5, tracking=2))
    elif name == "betmax":
        doc.add(label_two_lines(doc, "BET", "MAX", cx, cy, WHITE, NAVY_DARK))
    elif name == "betone":
        doc.add(label_two_lines(doc, "BET", "ONE", cx, cy, NAVY, WHITE))
    elif name == "leader":
        doc.add(trophy(doc, cx, cy - 9, 0.95))
        doc.add(text(doc, "RANK", 16, cx, cy + 20, WHITE, stroke=NAVY_DARK, stroke_width=3, tracking=1.5))
    elif name == "free":
        doc.add(text(doc, "FREE", 27, cx, cy - 6, RED, stroke=WHITE, stroke_width=4, tracking=1))
        doc.add(text(doc, "CREDITS", 13, cx, cy + 17, NAVY_DARK, tracking=1.2))
    return doc


def free_fire_picture():
    pad = 8
    w, h = CANVAS_W + 2 * pad, CANVAS_H + 2 * pad
    doc = Doc(w, h)
    halo = doc.define("firehalo", '<filter id="firehalo" x="-30%" y="-30%" width="160%" height="160%">'
                      '<feGaussianBlur stdDeviation="5"/></filter>')
    doc.add('<rect x="6" y="6" width="%d" height="%d" rx="20" fill="#ffb000" filter="%s"/>' % (w - 12, h - 12, halo))
    doc.add('<rect x="8" y="8" width="%d" height="%d" rx="18" fill="#fff3a0" fill-opacity="0.9" filter="%s"/>'
            % (w - 16, h - 16, halo))
    # The face as the normal button has it (not sunk like the pressed one), so that the glow's words
    # sit exactly over the button's own and the blink shows one text, not two.
    body, cy = button_body(doc, "gold", pad + 4, pad + 4, CANVAS_W - 8, CANVAS_H - 8, 16, False, depth=9)
    doc.add(body)
    cx = w / 2
    doc.add(text(doc, "FREE", 27, cx, cy - 6, RED, stroke=WHITE, stroke_width=4, tracking=1))
    doc.add(text(doc, "CREDITS", 13, cx, cy + 17, NAVY_DARK, tracking=1.2))
    for sx, sy, r in ((18, 18, 6), (w - 20, 22, 5), (w - 16, h - 22, 6), (20, h - 18, 4)):
        doc.add('<polygon points="%s" fill="%s"/>' % (star_points(sx, sy, r, r * 0.35, 4, 0), WHITE))
    return doc


def plain_button_picture(colour):
    doc = Doc(96, 60)
    body, _ = button_body(doc, colour, 2, 2, 92, 56, 22, False, depth=6)
    doc.add(body)
    return doc


def gear_path(cx, cy, outer, inner, teeth=8):
    import math
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4)
        r = outer if (i % 4) in (1, 2) else inner
        pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(pts)


def setting_picture():
    doc = Doc(60, 60)
    face_fill = radial(doc, "setface", [(0, "#3b63d8"), (0.7, NAVY), (1, NAVY_DARK)], 0.45, 0.35, 0.65)
    ring = linear(doc, "setring", [(0, "#f4f6fb"), (0.5, SILVER_DARK), (1, "#26335e")])
    doc.add('<circle cx="30" cy="31" r="27" fill="%s"/>' % NAVY_DEEP)
    doc.add('<circle cx="30" cy="29" r="27" fill="%s"/>' % ring)
    doc.add('<circle cx="30" cy="29" r="22.5" fill="%s"/>' % face_fill)
    doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>'
            % (gear_path(30, 29, 16, 12), WHITE, NAVY_DARK))
    doc.add('<circle cx="30" cy="29" r="5.5" fill="%s"/>' % NAVY)
    return doc


def close_picture():
    doc = Doc(64, 64)
    face_fill = radial(doc, "closeface", [(0, RED_LIGHT), (0.7, RED), (1, RED_DARK)], 0.45, 0.35, 0.65)
    doc.add('<circle cx="32" cy="34" r="29" fill="%s"/>' % NAVY_DEEP)
    doc.add('<circle cx="32" cy="32" r="29" fill="%s" stroke="%s" stroke-width="2.5"/>' % (WHITE, NAVY_DEEP))
    doc.add('<circle cx="32" cy="32" r="23.5" fill="%s"/>' % face_fill)
    doc.add('<path d="M22,22 L42,42 M42,22 L22,42" stroke="%s" stroke-width="10" stroke-linecap="round"/>' % NAVY_DARK)
    doc.add('<path d="M22,22 L42,42 M42,22 L22,42" stroke="%s" stroke-width="6" stroke-linecap="round"/>' % WHITE)
    return doc


# ---------------------------------------------------------------------------------------------------
# Popups and captions.

def popup_picture():
    doc = Doc(200, 200)
    rim = linear(doc, "poprim", [(0, GOLD_LIGHT), (0.5, GOLD), (1, GOLD_DARK)])
    inner = linear(doc, "popinner", [(0, "#12307f"), (1, NAVY)])
    doc.add('<rect x="2" y="4" width="196" height="196" rx="38" fill="#000" fill-opacity="0.35"/>')
    doc.add('<rect x="2" y="2" width="196" height="194" rx="38" fill="%s" stroke="%s" stroke-width="2"/>'
            % (rim, NAVY_DEEP))
    doc.add('<rect x="8" y="8" width="184" height="182" rx="32" fill="%s"/>' % RED)
    doc.add('<rect x="16" y="16" width="168" height="166" rx="25" fill="%s"/>' % WHITE)
    doc.add('<rect x="20" y="20" width="160" height="158" rx="22" fill="%s" stroke="%s" stroke-width="2"/>'
            % (inner, NAVY_DEEP))
    return doc


def ribbon(doc, w, h, body_colour, fold_colour, y_mid, tail=34, drop=10):
    """A banner with folded tails behind its ends."""
    x0, x1 = tail, w - tail
    top, bottom = y_mid - h / 2, y_mid + h / 2
    grad = linear(doc, "ribbon_" + body_colour, {
        "red": [(0, RED_LIGHT), (0.5, RED), (1, RED_DARK)],
        "blue": [(0, BLUE_LIGHT), (0.5, BLUE), (1, NAVY)]}[body_colour])
    out = ""
    for sgn, xe in ((-1, x0), (1, x1)):
        xo = xe + sgn * tail
        pts = "%.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f %.1f,%.1f" % (
            xe, top + drop, xo, top + drop, xo + (-sgn) * 12, bottom - h / 2 + drop, xo, bottom + drop, xe, bottom + drop)
        out += ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
                % (pts, fold_colour, NAVY_DEEP))
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="6" fill="%s" stroke="%s" stroke-width="3"/>'
            % (x0 - 6, top, x1 - x0 + 12, h, grad, NAVY_DEEP))
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="4" fill="none" stroke="%s" stroke-width="2" '
            'stroke-dasharray="6 4" stroke-opacity="0.8"/>' % (x0, top + 5, x1 - x0, h - 10, GOLD_LIGHT))
    return out


def free_credits_title():
    doc = Doc(420, 100)
    sh = drop_shadow(doc, "ttlshadow", 0, 3, 2.5, 0.5)
    doc.add('<g filter="%s">%s</g>' % (sh, ribbon(doc, 420, 64, "red", RED_DARK, 44)))
    doc.add(outlined_text(doc, "FREE CREDITS", 40, 210, 44, WHITE, [(NAVY_DARK, 7)], tracking=2, max_width=300))
    return doc


def intro_picture():
    doc = Doc(560, 130)
    sh = drop_shadow(doc, "ttlshadow", 0, 4, 3, 0.5)
    doc.add('<g filter="%s">%s</g>' % (sh, ribbon(doc, 560, 84, "blue", NAVY_DARK, 58, tail=44, drop=12)))
    doc.add(outlined_text(doc, "HOW TO PLAY", 52, 280, 58, WHITE, [(RED, 9), (NAVY_DARK, 4)], tracking=3,
                          max_width=380))
    for x in (70, 490):
        doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2"/>'
                % (star_points(x, 58, 15, 6.5), GOLD, NAVY_DARK))
    return doc


def star_picture():
    doc = Doc(44, 44)
    g = linear(doc, "starfill", [(0, GOLD_LIGHT), (0.5, GOLD), (1, GOLD_DARK)])
    doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round" '
            'transform="translate(0,1.5)" fill-opacity="0.4"/>' % (star_points(22, 23, 20, 8.5), NAVY_DEEP, NAVY_DEEP))
    doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>'
            % (star_points(22, 23, 20, 8.5), g, NAVY_DARK))
    doc.add('<polygon points="%s" fill="%s" fill-opacity="0.7"/>' % (star_points(19, 18, 5, 2), WHITE))
    return doc


RESULT_FILLS = {
    "gold": [(0, GOLD_LIGHT), (0.5, GOLD), (1, "#d88a0a")],
    "red": [(0, "#ff8a96"), (0.5, RED), (1, RED_DARK)],
    "white": [(0, WHITE), (0.6, "#eef1f8"), (1, "#b4bed6")],
    "blue": [(0, "#9cbcff"), (0.5, BLUE), (1, NAVY)],
}


def result_picture(small, big, fill):
    doc = Doc(600, 170)
    sh = drop_shadow(doc, "resshadow", 0, 5, 4, 0.6)
    g = linear(doc, "resfill_" + fill, RESULT_FILLS[fill])
    body = ""
    if small:
        body += '<g transform="translate(120,0)">%s</g>' % ribbon(doc, 360, 44, "red", RED_DARK, 30, tail=26, drop=8)
        body += outlined_text(doc, small, 30, 300, 30, WHITE, [(NAVY_DARK, 6)], tracking=4)
    y = 108 if small else 85
    size = 78 if small else 100
    outline = WHITE if fill in ("red", "blue") else NAVY_DARK
    layers = [(NAVY_DARK, 18), (GOLD if fill != "gold" else RED, 11), (outline, 4)]
    body += outlined_text(doc, big, size, 300, y, g, layers, tracking=2, max_width=560)
    doc.add('<g filter="%s">%s</g>' % (sh, body))
    return doc


def rwb_result_picture():
    doc = Doc(600, 170)
    sh = drop_shadow(doc, "resshadow", 0, 5, 4, 0.6)
    words = [("RED", "red"), ("WHITE", "white"), ("BLUE", "blue")]
    size, tracking, gap = 66, 1.5, 22
    widths = [face().width(w, size, tracking) for w, _ in words]
    total = sum(widths) + gap * 2
    x = 300 - total / 2
    body = ""
    for (word, fill), width in zip(words, widths):
        g = linear(doc, "resfill_" + fill, RESULT_FILLS[fill])
        outline = NAVY_DARK if fill == "white" else WHITE
        body += outlined_text(doc, word, size, x + width / 2, 62, g, [(NAVY_DARK, 16), (GOLD, 9), (outline, 3.5)],
                              tracking=tracking)
        x += width + gap
    g = linear(doc, "resfill_gold", RESULT_FILLS["gold"])
    body += outlined_text(doc, "WINNER!", 54, 300, 130, g, [(NAVY_DARK, 14), (RED, 8)], tracking=4)
    doc.add('<g filter="%s">%s</g>' % (sh, body))
    return doc


# ---------------------------------------------------------------------------------------------------
# Icons.

def icon_large():
    doc = Doc(192, 192)
    bgf = linear(doc, "iconbg", [(0, "#3b63d8"), (1, NAVY_DARK)])
    doc.add('<rect x="4" y="4" width="184" height="184" rx="40" fill="%s" stroke="%s" stroke-width="6"/>'
            % (bgf, WHITE))
    doc.add('<rect x="16" y="16" width="160" height="160" rx="30" fill="none" stroke="%s" stroke-width="6"/>' % RED)
    doc.add('<g transform="translate(96,100) scale(1.55) translate(-80,-45)">%s</g>' % seven(doc, 2, 80, 45, 78))
    for x, y in ((40, 44), (152, 44), (40, 152), (152, 152)):
        doc.add('<polygon points="%s" fill="%s"/>' % (star_points(x, y, 10, 4), WHITE))
    return doc


# The desktop's icon for the game (menus, the window's title bar): the large notification icon's art,
# kept as SVG for the scalable theme size and rendered at each fixed theme size.
APP_ICON = "Icons/quintaro"
APP_ICON_SIZES = (48, 64, 128, 256, 512)


def app_icon_svg(size):
    return icon_large().svg().replace('width="192" height="192"', 'width="%d" height="%d"' % (size, size), 1)


def icon_small():
    doc = Doc(48, 48)
    w, h = 30, 40
    pts = " ".join("%.2f,%.2f" % (9 + px * w, 4 + py * h) for px, py in SEVEN_SHAPE)
    doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="1" stroke-linejoin="round"/>' % (pts, WHITE, WHITE))
    return doc


# ---------------------------------------------------------------------------------------------------
# The cabinet.

def Y(design_y):
    """SVG row of a design-canvas y (origin at the centre, y up)."""
    return 568 - design_y


def X(design_x):
    return 320 + design_x


def chip(doc, cx, cy, label, colour):
    stops, base, _ = BUTTON_COLOURS[colour]
    fill = linear(doc, "chip_" + colour, stops)
    out = ('<rect x="%.1f" y="%.1f" width="46" height="22" rx="6" fill="%s" stroke="%s" stroke-width="2"/>'
           % (cx - 23, cy - 11, fill, NAVY_DEEP))
    ink = NAVY_DARK if colour in ("white", "gold") else WHITE
    out += text(doc, label, 11, cx, cy, ink, max_width=40)
    return out


def mini(doc, code, cx, cy, scale=0.31):
    return ('<g transform="translate(%.2f,%.2f) scale(%s) translate(-80,-45)">%s</g>'
            % (cx, cy, scale, symbol(doc, code)))


def pay_glass(doc, top, bottom):
    glass = linear(doc, "glass", [(0, "#0b1c5a"), (1, "#050d33")])
    rim = linear(doc, "glassrim", [(0, GOLD_LIGHT), (0.5, GOLD), (1, GOLD_DARK)])
    out = ('<rect x="22" y="%d" width="596" height="%d" rx="18" fill="%s" stroke="%s" stroke-width="2"/>'
           % (top, bottom - top, rim, NAVY_DEEP))
    out += ('<rect x="27" y="%d" width="586" height="%d" rx="14" fill="%s" stroke="%s" stroke-width="1.5"/>'
            % (top + 5, bottom - top - 10, glass, NAVY_DEEP))
    out += text(doc, "PAYS PER CREDIT BET", 17, 320, top + 24, GOLD, tracking=3)
    for x in (150, 490):
        out += '<polygon points="%s" fill="%s"/>' % (star_points(x, top + 24, 7, 3), RED_LIGHT)
    rows_left = [([1, 1, 1], "2000"), ([2, 3, 4], "400"), ([2, 2, 2], "200"), ([3, 3, 3], "150"),
                 ([4, 4, 4], "100"), ("ANY 7", "50")]
    rows_right = [([70, 60, 50], "50"), ([50, 50, 50], "40"), ([60, 60, 60], "25"),
                  (("ANY RED", "ANY WHT", "ANY BLU"), "20"), ([70, 70, 70], "10"), ("ANY BAR", "5")]
    step = 30
    y0 = top + 52
    for col, rows in ((40, rows_left), (330, rows_right)):
        for i, (syms, pay) in enumerate(rows):
            cy = y0 + i * step
            if i % 2 == 0:
                out += ('<rect x="%d" y="%.1f" width="270" height="%d" rx="6" fill="%s" fill-opacity="0.06"/>'
                        % (col - 6, cy - step / 2 + 1, step - 2, WHITE))
            for k in range(3):
                cx = col + 28 + k * 52
                if isinstance(syms, list):
                    out += mini(doc, syms[k], cx, cy)
                elif isinstance(syms, tuple):
                    out += chip(doc, cx, cy, syms[k], ("red", "white", "blue")[k])
                else:
                    out += chip(doc, cx, cy, syms, "gold")
            out += ('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="%s" stroke-width="2" stroke-dasharray="1 5" '
                    'stroke-linecap="round" stroke-opacity="0.6"/>' % (col + 166, cy + 7, col + 196, cy + 7, GOLD))
            out += text(doc, pay, 22, col + 262, cy, GOLD, anchor="end", stroke=NAVY_DEEP, stroke_width=2)
    fy = y0 + 6 * step - 2
    out += text(doc, "MAX BET: 3 WILDS PAY 10,000  \u00b7  RED WHITE BLUE 7s PAY 1,199", 13.5, 320, fy, WHITE,
                tracking=1, max_width=560)
    out += text(doc, "WILD SUBSTITUTES FOR ALL  \u00b7  2 WILDS 5  \u00b7  1 WILD 2  \u00b7  3 OF A COLOR 2  "
                "\u00b7  3 BLANKS 1", 13.5, 320, fy + 19, SILVER, tracking=1, max_width=560)
    return out


def title_band(doc):
    band = linear(doc, "titleband", [(0, "#2a5ae0"), (0.55, "#1640b8"), (1, NAVY)])
    out = '<rect x="0" y="0" width="640" height="220" fill="%s"/>' % band
    # A deterministic scatter of faint stars behind the name.
    seed = 12345
    for _ in range(46):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        x = seed % 640
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        y = 8 + seed % 170
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        r = 3 + seed % 5
        if 560 < x and y < 70:
            continue  # keep the settings corner quiet
        out += '<polygon points="%s" fill="%s" fill-opacity="0.18"/>' % (star_points(x, y, r, r * 0.42), WHITE)
    # Red and white stripes along the lower edge, under a gold trim.
    for i in range(0, 680, 40):
        out += ('<polygon points="%d,184 %d,184 %d,214 %d,214" fill="%s"/>'
                % (i - 20, i, i - 10, i - 30, WHITE))
    out += '<rect x="0" y="184" width="640" height="30" fill="%s" fill-opacity="0.82"/>' % RED
    out += text(doc, "CLASSIC  SEVENS  \u00b7  BARS  \u00b7  NUDGES", 17, 320, 199, WHITE, tracking=4)
    out += '<rect x="0" y="180" width="640" height="4" fill="%s"/>' % GOLD
    out += '<rect x="0" y="214" width="640" height="6" fill="%s"/>' % GOLD
    out += '<rect x="0" y="219" width="640" height="2" fill="%s"/>' % NAVY_DEEP
    logo = linear(doc, "logofill", [(0, WHITE), (0.55, "#f1f4fb"), (1, "#b8c2dc")])
    sh = drop_shadow(doc, "logoshadow", 0, 6, 4, 0.55)
    name = outlined_text(doc, "Quintaro", 118, 320, 100, logo, [(NAVY_DARK, 24), (RED, 15), (WHITE, 5)],
                         tracking=2, max_width=470)
    out += '<g filter="%s">%s</g>' % (sh, name)
    for x, y, r in ((44, 96, 22), (596, 104, 22), (78, 54, 11), (566, 150, 11)):
        out += ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
                % (star_points(x, y, r, r * 0.42), GOLD, NAVY_DARK))
    return out


def cabinet_picture():
    doc = Doc(640, 1136)
    body = linear(doc, "cabinet", [(0, "#10286f"), (0.5, "#0b1d58"), (1, "#06123e")])
    doc.add('<rect width="640" height="1136" fill="%s"/>' % body)
    doc.add(title_band(doc))

    # Side trims: red with a white pinstripe, from under the title band to the foot.
    for x in (0, 628):
        doc.add('<rect x="%d" y="221" width="12" height="915" fill="%s"/>' % (x, RED))
        doc.add('<rect x="%d" y="221" width="2" height="915" fill="%s"/>' % (x + 5, WHITE))

    doc.add(pay_glass(doc, 228, 498))

    # Reel surround: a dark well inside a ring band that carries the 56 lights.
    left, right, top, bottom = X(-295), X(295), Y(-100 + 148), Y(-100 - 148)
    doc.add('<rect x="%d" y="%d" width="%d" height="%d" rx="10" fill="%s"/>'
            % (left, top, right - left, bottom - top, NAVY_DEEP))
    ring = linear(doc, "ring", [(0, RED_LIGHT), (0.5, RED), (1, RED_DARK)])
    doc.add('<rect x="%d" y="%d" width="%d" height="%d" rx="18" fill="none" stroke="%s" stroke-width="36"/>'
            % (left, top, right - left, bottom - top, NAVY_DEEP))
    doc.add('<rect x="%d" y="%d" width="%d" height="%d" rx="18" fill="none" stroke="%s" stroke-width="33"/>'
            % (left, top, right - left, bottom - top, SILVER))
    doc.add('<rect x="%d" y="%d" width="%d" height="%d" rx="18" fill="none" stroke="%s" stroke-width="27"/>'
            % (left, top, right - left, bottom - top, ring))
    doc.add('<rect x="%d" y="%d" width="%d" height="%d" rx="18" fill="none" stroke="%s" stroke-width="1.2" '
            'stroke-opacity="0.5"/>' % (left, top - 9, right - left, bottom - top + 18, WHITE))
    # Inner lip behind the three reel frames.
    doc.add('<rect x="%d" y="%d" width="%d" height="%d" rx="4" fill="none" stroke="%s" stroke-width="3"/>'
            % (X(-293), Y(-100 + 141), 586, 282, GOLD))

    # Console: meters and the button deck.
    console_top = Y(-256)
    console = linear(doc, "console", [(0, "#17378f"), (1, "#0a1a4a")])
    doc.add('<rect x="12" y="%d" width="616" height="%d" fill="%s"/>' % (console_top, Y(-460) - console_top, console))
    chrome = linear(doc, "consolechrome", [(0, "#f4f6fb"), (0.5, SILVER_DARK), (1, "#26335e")])
    doc.add('<rect x="12" y="%d" width="616" height="6" fill="%s"/>' % (console_top - 3, chrome))
    deck_top, deck_bottom = Y(-400 + 50), Y(-400 - 50)
    deck = linear(doc, "deck", [(0, "#0a1a4a"), (1, "#142f7c")])
    doc.add('<rect x="18" y="%d" width="604" height="%d" rx="16" fill="%s" stroke="%s" stroke-width="2"/>'
            % (deck_top, deck_bottom - deck_top, deck, SILVER_DARK))
    doc.add('<rect x="18" y="%d" width="604" height="3" fill="%s" fill-opacity="0.25"/>' % (deck_top + 2, WHITE))

    # Foot: red, white and blue bands; the advertising banner sits over most of it.
    foot = Y(-460)
    for i, colour in enumerate((GOLD, RED, WHITE, BLUE, NAVY_DARK)):
        doc.add('<rect x="0" y="%d" width="640" height="%d" fill="%s"/>'
                % (foot + (0, 4, 18, 26, 40)[i], (4, 14, 8, 14, 200)[i], colour))
    return doc


# ---------------------------------------------------------------------------------------------------
# House ads: what the local ad network shows in place of a real advertiser, promoting the game's own
# features. The banner is a bottom strip the width of the design canvas; the full-screen and video
# pictures are portrait and drawn centred over the dimmed game, so they leave the canvas's top and
# bottom free for the network's countdown, close and skip controls. Nothing in them is sliced.

BANNER_W, BANNER_H = 640, 100
FULL_W, FULL_H = 560, 900


def embed(doc, other, x, y, scale=1.0):
    """Another picture's drawing placed into doc with its top left corner at (x, y)."""
    for ident, xml in other.defs.items():
        doc.define(ident, xml)
    return '<g transform="translate(%.2f,%.2f) scale(%s)">%s</g>' % (x, y, scale, "".join(other.body))


def star_scatter(w, h, count, seed, opacity=0.16, top=0):
    out = ""
    for _ in range(count):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        x = seed % w
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        y = top + seed % max(h - top, 1)
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        r = 3 + seed % 6
        out += '<polygon points="%s" fill="%s" fill-opacity="%s"/>' % (star_points(x, y, r, r * 0.42), WHITE, opacity)
    return out


def clock_icon(doc, cx, cy, r):
    rim = linear(doc, "clockrim", [(0, GOLD_LIGHT), (0.5, GOLD), (1, GOLD_DARK)])
    out = '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="%s" stroke-width="3"/>' % (cx, cy, r, rim, NAVY_DEEP)
    out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="%s" stroke-width="2"/>' % (cx, cy, r * 0.78, WHITE,
                                                                                            NAVY_DARK)
    import math
    for i in range(12):
        a = math.radians(i * 30)
        r0, r1 = r * (0.58 if i % 3 == 0 else 0.64), r * 0.7
        out += ('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>'
                % (cx + r0 * math.sin(a), cy - r0 * math.cos(a), cx + r1 * math.sin(a), cy - r1 * math.cos(a),
                   NAVY, max(1.5, r * (0.07 if i % 3 == 0 else 0.04))))
    # The hands stand at four o'clock: the free credits come every 4 hours.
    out += ('<path d="M%.1f,%.1f L%.1f,%.1f M%.1f,%.1f L%.1f,%.1f" stroke="%s" stroke-width="%.1f" '
            'stroke-linecap="round"/>' % (cx, cy, cx, cy - r * 0.55, cx, cy, cx + r * 0.36, cy + r * 0.21, RED, r * 0.12))
    out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (cx, cy, r * 0.1, NAVY_DARK)
    return out


def gift_icon(doc, cx, cy, s):
    """A red gift box with a white ribbon and gold bow, s units wide."""
    box = linear(doc, "giftbox", [(0, RED_LIGHT), (0.5, RED), (1, RED_DARK)])
    lid = linear(doc, "giftlid", [(0, "#ff7080"), (1, RED)])
    w, h = s, s * 0.62
    x, y = cx - w / 2, cy - h / 2 + s * 0.14
    out = ('<path d="M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f Z" fill="%s" '
           'stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>'
           % (cx, y - s * 0.14, cx - s * 0.45, y - s * 0.5, cx - s * 0.45, y - s * 0.02, cx, y - s * 0.14,
              cx + s * 0.45, y - s * 0.02, cx + s * 0.45, y - s * 0.5, cx, y - s * 0.14, GOLD, NAVY_DARK))
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>'
            % (x + s * 0.05, y, w - s * 0.1, h, s * 0.05, box, NAVY_DARK))
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>'
            % (x, y - s * 0.14, w, s * 0.2, s * 0.05, lid, NAVY_DARK))
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="%s" stroke-width="1.5"/>'
            % (cx - s * 0.08, y - s * 0.14, s * 0.16, h + s * 0.14, WHITE, NAVY_DARK))
    out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="%s" stroke-width="2"/>' % (
        cx, y - s * 0.15, s * 0.07, GOLD_LIGHT, NAVY_DARK)
    return out


def film_icon(doc, cx, cy, s):
    """A video screen with a play mark, s units wide."""
    scr = linear(doc, "filmscreen", [(0, "#3b63d8"), (1, NAVY_DARK)])
    w, h = s, s * 0.7
    out = ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" stroke="%s" stroke-width="3"/>'
           % (cx - w / 2, cy - h / 2, w, h, s * 0.12, scr, WHITE))
    t = s * 0.2
    out += ('<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="%s" stroke="%s" stroke-width="2" '
            'stroke-linejoin="round"/>' % (cx - t * 0.7, cy - t, cx + t, cy, cx - t * 0.7, cy + t, GOLD, NAVY_DARK))
    return out


def coin(doc, cx, cy, r):
    g = radial(doc, "coinface", [(0, GOLD_LIGHT), (0.6, GOLD), (1, GOLD_DARK)], 0.4, 0.35, 0.7)
    out = '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="%s" stroke-width="2.5"/>' % (cx, cy, r, g, NAVY_DARK)
    out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="none" stroke="%s" stroke-width="1.5"/>' % (
        cx, cy, r * 0.74, GOLD_DARK)
    out += '<polygon points="%s" fill="%s"/>' % (star_points(cx, cy + r * 0.04, r * 0.5, r * 0.21), WHITE)
    return out


def banner_frame(doc):
    body = linear(doc, "adbanner", [(0, "#17378f"), (0.55, "#0d2266"), (1, NAVY_DARK)])
    out = '<rect width="%d" height="%d" fill="%s"/>' % (BANNER_W, BANNER_H, body)
    out += star_scatter(BANNER_W, BANNER_H, 18, 777, 0.12)
    # Red-white flag ends behind the icon and the button.
    for x0, d in ((0, 1), (BANNER_W, -1)):
        out += ('<polygon points="%d,0 %d,0 %d,%d %d,%d" fill="%s"/>'
                % (x0, x0 + d * 128, x0 + d * 104, BANNER_H, x0, BANNER_H, RED))
        for k in (0, 1):
            a, b = x0 + d * (36 + 34 * k), x0 + d * (50 + 34 * k)
            out += ('<polygon points="%d,0 %d,0 %d,%d %d,%d" fill="%s" fill-opacity="0.9"/>'
                    % (a, b, b - d * 24, BANNER_H, a - d * 24, BANNER_H, WHITE))
        out += ('<polygon points="%d,0 %d,0 %d,%d %d,%d" fill="%s"/>'
                % (x0 + d * 128, x0 + d * 134, x0 + d * 110, BANNER_H, x0 + d * 104, BANNER_H, GOLD))
    out += '<rect x="0" y="0" width="%d" height="4" fill="%s"/>' % (BANNER_W, GOLD)
    out += '<rect x="0" y="4" width="%d" height="1.5" fill="%s"/>' % (BANNER_W, NAVY_DEEP)
    out += '<rect x="0" y="%d" width="%d" height="3" fill="%s"/>' % (BANNER_H - 3, BANNER_W, NAVY_DEEP)
    return out


def banner_text(doc, big, small):
    out = outlined_text(doc, big, 40, 320, 38, WHITE, [(NAVY_DARK, 9), (RED, 5)], tracking=2, max_width=340)
    out += text(doc, small, 19, 320, 76, GOLD, stroke=NAVY_DEEP, stroke_width=3, tracking=1.5, max_width=340)
    return out


def housead_banner_free():
    doc = Doc(BANNER_W, BANNER_H)
    doc.add(banner_frame(doc))
    sh = drop_shadow(doc, "adshadow", 0, 3, 2.5, 0.5)
    doc.add('<g filter="%s">%s</g>' % (sh, clock_icon(doc, 62, 50, 38)))
    doc.add(banner_text(doc, "FREE CREDITS", "50 CREDITS EVERY 4 HOURS"))
    doc.add('<g filter="%s">%s</g>' % (sh, embed(doc, main_button("free", False), 533, 8, 0.95)))
    return doc


def housead_banner_daily():
    doc = Doc(BANNER_W, BANNER_H)
    doc.add(banner_frame(doc))
    sh = drop_shadow(doc, "adshadow", 0, 3, 2.5, 0.5)
    doc.add('<g filter="%s">%s</g>' % (sh, gift_icon(doc, 62, 52, 64)))
    doc.add(banner_text(doc, "DAILY BONUS", "250 FREE CREDITS EVERY DAY"))
    coins = "".join(coin(doc, x, y, 21) for x, y in ((560, 62), (600, 58), (580, 34)))
    doc.add('<g filter="%s">%s</g>' % (sh, coins))
    return doc


def full_frame(doc, header, video):
    """The cabinet-styled card every full-screen house ad is drawn on; video ads carry film sprockets
    and a blue header instead of a red one."""
    rim = linear(doc, "adrim", [(0, GOLD_LIGHT), (0.5, GOLD), (1, GOLD_DARK)])
    inner = linear(doc, "adinner", [(0, "#17378f"), (0.5, "#0d2266"), (1, NAVY_DEEP)])
    out = ('<rect x="2" y="2" width="%d" height="%d" rx="40" fill="%s" stroke="%s" stroke-width="3"/>'
           % (FULL_W - 4, FULL_H - 4, rim, NAVY_DEEP))
    out += '<rect x="9" y="9" width="%d" height="%d" rx="34" fill="%s"/>' % (FULL_W - 18, FULL_H - 18, RED)
    out += '<rect x="17" y="17" width="%d" height="%d" rx="27" fill="%s"/>' % (FULL_W - 34, FULL_H - 34, WHITE)
    out += ('<rect x="22" y="22" width="%d" height="%d" rx="23" fill="%s" stroke="%s" stroke-width="2"/>'
            % (FULL_W - 44, FULL_H - 44, inner, NAVY_DEEP))
    out += star_scatter(FULL_W - 80, FULL_H - 120, 40, 4242 if video else 2424, 0.13, 150).replace(
        'points="', 'transform="translate(40,0)" points="')
    if video:
        for x in (30, FULL_W - 46):
            for y in range(150, FULL_H - 60, 34):
                out += ('<rect x="%d" y="%d" width="16" height="20" rx="4" fill="%s" fill-opacity="0.85"/>'
                        % (x, y, NAVY_DEEP))
                out += ('<rect x="%d" y="%d" width="16" height="20" rx="4" fill="none" stroke="%s" '
                        'stroke-opacity="0.35" stroke-width="1.5"/>' % (x, y, WHITE))
    sh = drop_shadow(doc, "adshadow", 0, 3, 2.5, 0.5)
    band = ribbon(doc, 500, 78, "blue" if video else "red", NAVY_DARK if video else RED_DARK, 84, tail=40, drop=12)
    out += '<g filter="%s"><g transform="translate(30,0)">%s</g></g>' % (sh, band)
    out += outlined_text(doc, header, 44, FULL_W / 2, 84, WHITE, [(NAVY_DARK, 8)], tracking=3, max_width=360)
    # The game's name at the foot, small, as the title band writes it.
    logo = linear(doc, "adlogo", [(0, WHITE), (0.55, "#f1f4fb"), (1, "#b8c2dc")])
    out += outlined_text(doc, "Quintaro", 58, FULL_W / 2, 822, logo, [(NAVY_DARK, 14), (RED, 9), (WHITE, 3)],
                         tracking=1)
    for x in (150, FULL_W - 150):
        out += ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>'
                % (star_points(x, 820, 14, 6), GOLD, NAVY_DARK))
    return out


def reel_row(doc, codes, cx, cy, marks=None, glow_win=False):
    """Three reel windows of three rows each, the payline across the middle: codes are the rows
    (top, payline, bottom) of each reel."""
    w, h, gap = 150, 240, 12
    total = 3 * w + 2 * gap
    x0 = cx - total / 2
    face_fill = linear(doc, "adreelface", [(0, "#b9c1d6"), (0.12, "#eef1f8"), (0.5, WHITE), (0.88, "#eef1f8"),
                                           (1, "#b9c1d6")], 0, 0, 1, 0)
    shade = linear(doc, "adreelshade", [(0, NAVY_DEEP, 0.7), (0.3, NAVY_DEEP, 0), (0.7, NAVY_DEEP, 0),
                                        (1, NAVY_DEEP, 0.7)])
    out = ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="14" fill="%s" stroke="%s" stroke-width="3"/>'
           % (x0 - 14, cy - h / 2 - 14, total + 28, h + 28, SILVER, NAVY_DEEP))
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="10" fill="%s"/>'
            % (x0 - 8, cy - h / 2 - 8, total + 16, h + 16, NAVY_DEEP))
    pitch = h / 3
    f = glow(doc, "itemglow", "#ffe066", 4.0, 1.0, 0.2)
    for i, column in enumerate(codes):
        x = x0 + i * (w + gap)
        clip = "adreelclip_%d_%d_%d" % (int(cx), int(cy), i)
        doc.define(clip, '<clipPath id="%s"><rect x="%.1f" y="%.1f" width="%d" height="%d"/></clipPath>'
                   % (clip, x, cy - h / 2, w, h))
        out += '<g clip-path="url(#%s)">' % clip
        out += '<rect x="%.1f" y="%.1f" width="%d" height="%d" fill="%s"/>' % (x, cy - h / 2, w, h, face_fill)
        offset = (marks or {}).get(i, 0)
        for row, code in enumerate(column):
            sy = cy + (row - 1) * pitch + offset
            sym = mini(doc, code, x + w / 2, sy, 0.86)
            if glow_win and row == 1:
                sym = '<g filter="%s">%s</g>' % (f, sym)
            out += sym
        out += '<rect x="%.1f" y="%.1f" width="%d" height="%d" fill="%s"/></g>' % (x, cy - h / 2, w, h, shade)
    line = linear(doc, "payline", [(0, RED_LIGHT), (0.5, RED), (1, RED_DARK)])
    out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="6" rx="2" fill="%s" fill-opacity="0.85"/>'
            % (x0 - 4, cy - 3, total + 8, line))
    for x, d in ((x0 - 18, 1), (x0 + total + 18, -1)):
        out += ('<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="%s" stroke="%s" stroke-width="2" '
                'stroke-linejoin="round"/>' % (x, cy - 10, x + 16 * d, cy, x, cy + 10, GOLD, NAVY_DARK))
    return out


def feature_line(doc, icon, words, y):
    """One line of a list under the main message: an icon in a gold disc and a caption."""
    disc = radial(doc, "featdisc", [(0, "#3b63d8"), (1, NAVY_DARK)], 0.45, 0.35, 0.65)
    out = ('<rect x="70" y="%.1f" width="420" height="52" rx="26" fill="%s" fill-opacity="0.35" stroke="%s" '
           'stroke-opacity="0.5" stroke-width="1.5"/>' % (y - 26, NAVY_DEEP, WHITE))
    out += '<circle cx="98" cy="%.1f" r="24" fill="%s" stroke="%s" stroke-width="3"/>' % (y, disc, GOLD)
    out += icon(98, y)
    out += text(doc, words, 22, 132, y, WHITE, anchor="start", stroke=NAVY_DEEP, stroke_width=3, tracking=1,
                max_width=340)
    return out


def big_amount(doc, s, size, y, fill="gold"):
    g = linear(doc, "resfill_" + fill, RESULT_FILLS[fill])
    sh = drop_shadow(doc, "resshadow", 0, 5, 4, 0.6)
    return '<g filter="%s">%s</g>' % (sh, outlined_text(doc, s, size, FULL_W / 2, y, g,
                                                        [(NAVY_DARK, 18), (RED, 11), (NAVY_DARK, 4)],
                                                        tracking=2, max_width=470))


def housead_full_daily():
    doc = Doc(FULL_W, FULL_H)
    doc.add(full_frame(doc, "DAILY BONUS", False))
    sh = drop_shadow(doc, "adshadow", 0, 3, 2.5, 0.5)
    halo = radial(doc, "adhalo", [(0, GOLD_LIGHT, 0.55), (0.6, GOLD, 0.18), (1, GOLD, 0)])
    doc.add('<circle cx="280" cy="245" r="120" fill="%s"/>' % halo)
    doc.add('<g filter="%s">%s</g>' % (sh, gift_icon(doc, 280, 240, 150)))
    doc.add(big_amount(doc, "250", 150, 420))
    doc.add(outlined_text(doc, "FREE CREDITS", 46, FULL_W / 2, 512, WHITE, [(NAVY_DARK, 9), (RED, 5)], tracking=3))
    doc.add(text(doc, "COME BACK EVERY DAY!", 30, FULL_W / 2, 566, GOLD, stroke=NAVY_DEEP, stroke_width=4,
                 tracking=2))
    doc.add(feature_line(doc, lambda x, y: clock_icon(doc, x, y, 17), "+ 50 CREDITS EVERY 4 HOURS", 640))
    doc.add(feature_line(doc, lambda x, y: film_icon(doc, x, y, 28), "+ 30 CREDITS FOR A VIDEO", 706))
    return doc


def housead_full_nudge():
    doc = Doc(FULL_W, FULL_H)
    doc.add(full_frame(doc, "CLASSIC BARS", False))
    # The middle reel's marked bar rests just above the payline; an arrow shows it dropping onto it.
    doc.add(reel_row(doc, [[0, 70, 0], [71, 0, 60], [0, 70, 0]], 280, 330, marks={1: 26}))
    sh = drop_shadow(doc, "adshadow", 0, 3, 2.5, 0.5)
    doc.add('<g filter="%s">%s</g>' % (sh, arrow(280, 313, False, 24)))
    doc.add(big_amount(doc, "NUDGE!", 104, 545))
    doc.add(text(doc, "MARKED BARS NUDGE", 34, FULL_W / 2, 628, WHITE, stroke=NAVY_DEEP, stroke_width=4, tracking=2,
                 max_width=470))
    doc.add(text(doc, "ONTO THE PAYLINE", 34, FULL_W / 2, 672, WHITE, stroke=NAVY_DEEP, stroke_width=4, tracking=2,
                 max_width=470))
    doc.add(text(doc, "ABOVE, BELOW OR BOTH WAYS", 22, FULL_W / 2, 722, GOLD, stroke=NAVY_DEEP, stroke_width=3,
                 tracking=2))
    return doc


def housead_full_sevens():
    doc = Doc(FULL_W, FULL_H)
    doc.add(full_frame(doc, "LINE THEM UP!", False))
    doc.add(reel_row(doc, [[60, 2, 0], [0, 3, 71], [50, 4, 0]], 280, 310, glow_win=True))
    sh = drop_shadow(doc, "resshadow", 0, 5, 4, 0.6)
    words = [("RED", "red"), ("WHITE", "white"), ("BLUE", "blue")]
    size, tracking, gap = 58, 1.5, 18
    widths = [face().width(w, size, tracking) for w, _ in words]
    x = FULL_W / 2 - (sum(widths) + 2 * gap) / 2
    body = ""
    for (word, fill), width in zip(words, widths):
        g = linear(doc, "resfill_" + fill, RESULT_FILLS[fill])
        outline = NAVY_DARK if fill == "white" else WHITE
        body += outlined_text(doc, word, size, x + width / 2, 502, g, [(NAVY_DARK, 14), (GOLD, 8), (outline, 3)],
                              tracking=tracking)
        x += width + gap
    doc.add('<g filter="%s">%s</g>' % (sh, body))
    doc.add(text(doc, "SEVENS PAY 400 PER CREDIT", 30, FULL_W / 2, 566, GOLD, stroke=NAVY_DEEP, stroke_width=4,
                 tracking=1.5, max_width=460))
    doc.add(feature_line(doc, lambda x, y: trophy(doc, x, y - 2, 0.8), "CLIMB THE LEADERBOARD", 640))
    doc.add(feature_line(doc, lambda x, y: '<polygon points="%s" fill="%s" stroke="%s" stroke-width="2"/>'
                         % (star_points(x, y + 1, 15, 6.5), GOLD, NAVY_DARK), "EARN ALL 11 ACHIEVEMENTS", 706))
    return doc


def housead_video_wilds():
    doc = Doc(FULL_W, FULL_H)
    doc.add(full_frame(doc, "TOP PRIZE", True))
    doc.add(reel_row(doc, [[52, 1, 0], [0, 1, 3], [61, 1, 0]], 280, 310, glow_win=True))
    doc.add(outlined_text(doc, "THREE WILDS", 50, FULL_W / 2, 492, WHITE, [(NAVY_DARK, 10), (RED, 6)], tracking=3))
    doc.add(big_amount(doc, "10,000", 112, 590))
    doc.add(text(doc, "CREDITS AT MAX BET", 30, FULL_W / 2, 676, GOLD, stroke=NAVY_DEEP, stroke_width=4,
                 tracking=2))
    doc.add(text(doc, "2,000 PER CREDIT AT ANY BET", 22, FULL_W / 2, 722, SILVER, stroke=NAVY_DEEP, stroke_width=3,
                 tracking=2))
    return doc


def housead_video_betmax():
    doc = Doc(FULL_W, FULL_H)
    doc.add(full_frame(doc, "BET MAX", True))
    sh = drop_shadow(doc, "adshadow", 0, 4, 3, 0.5)
    halo = radial(doc, "adhalo", [(0, GOLD_LIGHT, 0.55), (0.6, GOLD, 0.18), (1, GOLD, 0)])
    doc.add('<circle cx="280" cy="270" r="150" fill="%s"/>' % halo)
    doc.add('<g filter="%s">%s</g>' % (sh, embed(doc, main_button("betmax", False), 280 - 52 * 2.4, 270 - 44 * 2.4,
                                                  2.4)))
    for x, y, r in ((110, 190, 16), (450, 200, 20), (130, 360, 12), (440, 350, 14)):
        doc.add('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>'
                % (star_points(x, y, r, r * 0.42), GOLD, NAVY_DARK))
    doc.add(outlined_text(doc, "THE BIGGEST", 50, FULL_W / 2, 468, WHITE, [(NAVY_DARK, 10), (RED, 6)], tracking=3))
    doc.add(big_amount(doc, "PAYS!", 118, 560))
    doc.add(text(doc, "3 CREDITS A SPIN", 28, FULL_W / 2, 632, GOLD, stroke=NAVY_DEEP, stroke_width=4, tracking=2))
    doc.add(feature_line(doc, lambda x, y: film_icon(doc, x, y, 28), "WATCH A VIDEO: 30 FREE CREDITS", 706))
    return doc


HOUSE_ADS = {
    "Images/housead_banner_0": housead_banner_free,
    "Images/housead_banner_1": housead_banner_daily,
    "Images/housead_full_0": housead_full_daily,
    "Images/housead_full_1": housead_full_nudge,
    "Images/housead_full_2": housead_full_sevens,
    "Images/housead_video_0": housead_video_wilds,
    "Images/housead_video_1": housead_video_betmax,
}


# ---------------------------------------------------------------------------------------------------

def pictures():
    """name -> function returning a Doc, for every picture of the runtime tree."""
    out = {
        "Images/bg": cabinet_picture,
        "Images/reel": reel_picture,
        "Images/reel_cover": reel_cover_picture,
        "Images/light_off": light_off_picture,
        "Images/light_on": light_on_picture,
        "Images/line_0": payline_picture,
        "Images/number_bg": number_bg_picture,
        "Images/bt_free_fire": free_fire_picture,
        "Images/bt_setting": setting_picture,
        "Images/bt_close": close_picture,
        "Images/bt_blue": lambda: plain_button_picture("blue"),
        "Images/bt_green": lambda: plain_button_picture("green"),
        "Images/bt_gray": lambda: plain_button_picture("gray"),
        "Images/popup_empty": popup_picture,
        "Images/txt_free_credits": free_credits_title,
        "Images/intro": intro_picture,
        "Images/star": star_picture,
        "Images/txt_triple_wild": lambda: result_picture("TRIPLE", "WILD!", "gold"),
        "Images/txt_rwb": rwb_result_picture,
        "Images/txt_triple_r": lambda: result_picture("TRIPLE", "RED 7s!", "red"),
        "Images/txt_triple_w": lambda: result_picture("TRIPLE", "WHITE 7s!", "white"),
        "Images/txt_triple_b": lambda: result_picture("TRIPLE", "BLUE 7s!", "blue"),
        "Images/txt_triple_any": lambda: result_picture("TRIPLE", "SEVENS!", "gold"),
        "Images/txt_awesome": lambda: result_picture("", "AWESOME!", "gold"),
        "icon_0": icon_large,
        "icon_1": icon_small,
    }
    out.update(HOUSE_ADS)
    for name in ("spin", "betmax", "betone", "leader", "free"):
        out["Images/bt_" + name] = (lambda n: lambda: main_button(n, False))(name)
        out["Images/bt_" + name + "_on"] = (lambda n: lambda: main_button(n, True))(name)
    for code in SYMBOL_CODES:
        out["Images/item_%d" % code] = (lambda c: lambda: item_picture(c))(code)
        out["Images/item_%d_on" % code] = (lambda c: lambda: item_glow_picture(c))(code)
    return out


SLICES_HEADER = """\
# 9-slice borders of the sliced pictures, in pixels of the picture as stored.
# One picture per line: NAME LEFT TOP RIGHT BOTTOM, NAME being the resource path ("Images/reel").
# When such a picture is drawn at a size other than its own, the four corners keep their size, the
# edges stretch along their length only and the middle stretches both ways. A picture not listed here
# has no borders and is stretched whole. Lines starting with '#' and blank lines are ignored.
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", help="the runtime tree to write into")
    parser.add_argument("--jobs", type=int, default=0)
    parser.add_argument("--list", action="store_true", help="print the outputs, one per line, and stop")
    parser.add_argument("--inputs", action="store_true", help="print the system files read, and stop")
    parser.add_argument("--only", help="comma-separated picture names, for quick iteration")
    args = parser.parse_args()
    pics = pictures()
    if args.inputs:
        print("\n".join([CABIN_BOLD]))
        return 0
    if args.list:
        icons = [APP_ICON + ".svg"] + ["%s_%d.png" % (APP_ICON, n) for n in APP_ICON_SIZES]
        print("\n".join(sorted(n + ".png" for n in pics) + ["slices.txt"] + icons))
        return 0
    if not args.out:
        parser.error("--out is required")
    names = sorted(pics) if not args.only else args.only.split(",")
    jobs = [(pics[n]().svg(), os.path.join(args.out, n + ".png")) for n in names]
    if not args.only:
        os.makedirs(os.path.join(args.out, os.path.dirname(APP_ICON)), exist_ok=True)
        with open(os.path.join(args.out, APP_ICON + ".svg"), "w", encoding="utf-8") as f:
            f.write(app_icon_svg(192))
        jobs += [(app_icon_svg(n), os.path.join(args.out, "%s_%d.png" % (APP_ICON, n))) for n in APP_ICON_SIZES]
    svgkit.render(jobs, args.jobs or None)
    with open(os.path.join(args.out, "slices.txt"), "w", encoding="utf-8") as f:
        f.write(SLICES_HEADER)
        for name in sorted(SLICES):
            f.write("%s %d %d %d %d\n" % ((name,) + SLICES[name]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
