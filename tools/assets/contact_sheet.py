#!/usr/bin/env python3
"""Writes one PNG for reviewing the art: mock-ups of the main screen, two popups and a house ad, put
together from the runtime pictures at their screen positions, and every picture of the tree with its
name and native size.

The mock-ups are only a preview for the artist (no game code runs); the game builds the real screen.

Usage: contact_sheet.py ASSET_DIR OUTPUT.png
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

STRIPS = [
    [1, 0, 3, 0, 51, 0, 2, 0, 60, 0, 4, 0, 63, 0, 50, 0, 3, 0, 72, 0, 4, 0],
    [1, 0, 4, 0, 71, 0, 50, 0, 2, 0, 62, 0, 4, 0, 70, 0, 3, 0, 53, 0, 2, 0],
    [1, 0, 60, 0, 4, 0, 73, 0, 3, 0, 50, 0, 2, 0, 61, 0, 52, 0, 3, 0, 70, 0],
]
PREVIEW_STOPS = [6, 8, 12]  # three red sevens on the payline: a win, glowing


def load_slices(root):
    table = {}
    with open(os.path.join(root, "slices.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                name, *nums = line.split()
                table[name] = tuple(int(n) for n in nums)
    return table


def nine_slice(img, w, h, borders):
    if borders is None or (img.width, img.height) == (w, h):
        return img.resize((w, h), Image.LANCZOS) if (img.width, img.height) != (w, h) else img
    left, top, right, bottom = borders
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    xs_src = [0, left, img.width - right, img.width]
    ys_src = [0, top, img.height - bottom, img.height]
    xs_dst = [0, left, w - right, w]
    ys_dst = [0, top, h - bottom, h]
    for i in range(3):
        for j in range(3):
            box = (xs_src[i], ys_src[j], xs_src[i + 1], ys_src[j + 1])
            size = (xs_dst[i + 1] - xs_dst[i], ys_dst[j + 1] - ys_dst[j])
            if box[2] > box[0] and box[3] > box[1] and size[0] > 0 and size[1] > 0:
                out.paste(img.crop(box).resize(size, Image.LANCZOS), (xs_dst[i], ys_dst[j]))
    return out


class Screen:
    """640 x 1136 canvas addressed in design units: origin at the centre, y up."""

    def __init__(self, root):
        self.root = root
        self.slices = load_slices(root)
        self.img = Image.new("RGBA", (640, 1136), (0, 0, 64, 255))
        self.cache = {}

    def pic(self, name):
        if name not in self.cache:
            self.cache[name] = Image.open(os.path.join(self.root, name + ".png")).convert("RGBA")
        return self.cache[name]

    def put(self, name, x, y, size=None, scale=1.0, alpha=1.0, target=None):
        img = self.pic(name)
        if size:
            img = nine_slice(img, size[0], size[1], self.slices.get(name))
        if scale != 1.0:
            img = img.resize((round(img.width * scale), round(img.height * scale)), Image.LANCZOS)
        if alpha != 1.0:
            a = img.getchannel("A").point(lambda v: int(v * alpha))
            img = img.copy()
            img.putalpha(a)
        dst = target or self.img
        ox = dst.width // 2 if target is None else dst.width // 2
        oy = dst.height // 2
        dst.alpha_composite(img, (round(ox + x - img.width / 2), round(oy - y - img.height / 2)))

    def label(self, font, size, s, x, y, w, h, colour, align="centre", outline=None):
        f = ImageFont.truetype(font, size)
        while f.getlength(s) > w and size > 10:  # best fit, as the game's labels do
            size -= 1
            f = ImageFont.truetype(font, size)
        d = ImageDraw.Draw(self.img)
        cx = 320 + x + (w / 2 if align == "right" else 0)  # x is the rectangle's centre
        anchor = "rm" if align == "right" else "mm"
        kw = {"stroke_width": 1, "stroke_fill": outline} if outline else {}
        d.text((cx, 568 - y), s, font=f, fill=colour, anchor=anchor, **kw)


def main_screen(root):
    s = Screen(root)
    s.put("Images/bg", 0, 0)
    for i in range(3):
        x = -195 + 195 * i
        window = Image.new("RGBA", (170, 280), (0, 0, 0, 0))
        window.alpha_composite(nine_slice(s.pic("Images/reel"), 170, 280, s.slices.get("Images/reel")))
        strip, stop = STRIPS[i], PREVIEW_STOPS[i]
        for row in (-2, -1, 0, 1, 2):
            code = strip[(stop + row) % len(strip)]
            s.put("Images/item_%d" % code, 0, row * 90, scale=0.95, target=window)
        s.put("Images/item_%d_on" % strip[stop], 0, 0, alpha=0.5, target=window)
        s.img.alpha_composite(window, (320 + x - 85, 568 + 100 - 140))
        s.put("Images/reel_cover", x, -100, size=(194, 280))
    ring = [(-279 + 31 * n, 148) for n in range(19)] + [(295, 124 - 31 * n) for n in range(9)]
    ring += [(279 - 31 * n, -148) for n in range(19)] + [(-295, -124 + 31 * n) for n in range(9)]
    for k, (lx, ly) in enumerate(ring):
        s.put("Images/light_off", lx, ly - 100, alpha=0.5)
        if (k // 2) % 2 == 0:
            s.put("Images/light_on", lx, ly - 100)
    s.put("Images/line_0", 0, -100, scale=1.2)
    digital = os.path.join(root, "Fonts/Digital-7MonoA.ttf")
    common = os.path.join(root, "Fonts/Rambla-Bold.otf")
    ghost = (100, 90, 90, 128)
    for (bx, w, lw, g, v, cap, align) in ((215, 64, 40, "8", "3", "BET", "centre"),
                                          (80, 150, 120, "88,888", "1,199", "WINNINGS", "right"),
                                          (-150, 252, 210, "888,888,888", "1,500", "CREDITS", "right")):
        s.put("Images/number_bg", bx, -310, size=(w, 56))
        layer = Image.new("RGBA", s.img.size, (0, 0, 0, 0))
        saved, s.img = s.img, layer
        s.label(digital, 45, g, bx, -305, lw, 100, ghost, align)
        s.img = saved
        s.img.alpha_composite(layer)
        s.label(digital, 45, v, bx, -305, lw, 100, (255, 0, 0, 255), align,
                outline=(150, 0, 0, 255))
        s.label(common, 25, cap, bx, -270, 200, 100, (255, 255, 255, 255))
    for name, x in (("spin", 220), ("betmax", 100), ("betone", -10), ("leader", -120), ("free", -230)):
        s.put("Images/bt_" + name, x, -400)
    s.put("Images/bt_free_fire", -230, -400, alpha=0.6)
    s.put("Images/bt_setting", 285, 533)
    s.put("Images/txt_triple_r", 0, 0, scale=0.85)
    banner = s.pic("Images/housead_banner_0")
    s.put("Images/housead_banner_0", 0, -568 + banner.height / 2)
    return s.img


def house_ad_preview(root):
    """An interstitial house ad as the ad network presents it: centred over the dimmed game."""
    s = Screen(root)
    s.img = main_screen(root)
    s.img.alpha_composite(Image.new("RGBA", s.img.size, (0, 0, 0, 170)))
    s.put("Images/housead_full_0", 0, 0)
    return s.img


def popup_preview(root):
    s = Screen(root)
    s.img = Image.new("RGBA", (640, 1136), (0, 0, 0, 0))
    s.put("Images/popup_empty", 0, 0, size=(540, 780))
    s.put("Images/txt_free_credits", 0, 390)
    s.put("Images/bt_close", 270, 390)
    s.put("Images/number_bg", 0, 260, size=(252, 56))
    common = os.path.join(root, "Fonts/Rambla-Bold.otf")
    digital = os.path.join(root, "Fonts/Digital-7MonoA.ttf")
    pale = (255, 255, 191, 255)
    s.label(digital, 45, "300", 0, 265, 210, 100, (255, 0, 0, 255), "right", outline=(150, 0, 0, 255))
    s.label(common, 25, "CURRENT CREDITS", 0, 302, 200, 100, pale)
    s.label(common, 30, "Collect free 50 CREDITS every 4 hours!", 0, 150, 500, 100, pale)
    s.put("Images/bt_blue", 0, 70, size=(316, 60))
    s.label(common, 35, "Get 50 Credits", 0, 70, 400, 100, (255, 255, 255, 255), outline=(0, 0, 0, 255))
    s.label(common, 30, "Collect free 250 CREDITS every day!", 0, -30, 500, 100, pale)
    s.put("Images/bt_blue", 0, -110, size=(316, 60))
    s.label(digital, 40, "03:59:59", 0, -105, 400, 100, pale)
    s.label(common, 30, "Watch a Video ad", 0, -205, 400, 100, pale)
    s.label(common, 30, "and get free 30 CREDITS!", 0, -240, 400, 100, pale)
    s.put("Images/bt_green", 0, -310, size=(316, 60))
    s.label(common, 33, "WATCH AD & GET 30", 0, -310, 400, 100, (255, 255, 255, 255), outline=(0, 0, 0, 255))
    return s.img


def rules_preview(root):
    s = Screen(root)
    s.img = Image.new("RGBA", (640, 1136), (0, 0, 0, 0))
    s.put("Images/popup_empty", 0, 0, size=(540, 780))
    s.put("Images/intro", 0, 370, scale=0.7)
    s.put("Images/bt_close", 260, 380)
    common = os.path.join(root, "Fonts/Rambla-Bold.otf")
    pale = (255, 255, 191, 255)
    texts = ["Moves to payline if appears over payline.", "Moves to payline if appears under payline.",
             "Moves to payline if appears under or over payline."]
    for mark, (row_y, text_y) in enumerate(((210, 120), (0, -90), (-210, -305)), start=1):
        for family, x in ((7, -150), (6, 0), (5, 150)):
            s.put("Images/item_%d%d" % (family, mark), x, row_y, scale=0.8)
        s.label(common, 30, texts[mark - 1], 0, text_y, 500, 200, pale)
    return s.img


def checker(w, h, step=8):
    img = Image.new("RGBA", (w, h), (150, 150, 160, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, step):
        for x in range((y // step) % 2 * step, w, step * 2):
            d.rectangle((x, y, x + step - 1, y + step - 1), fill=(190, 190, 200, 255))
    return img


def main():
    root, out = sys.argv[1], sys.argv[2]
    names = []
    for dirpath, _, files in os.walk(root):
        for f in files:
            if f.endswith(".png"):
                names.append(os.path.relpath(os.path.join(dirpath, f), root)[:-4])
    names.sort()
    label_font = ImageFont.truetype(os.path.join(root, "Fonts/DejaVuSans-Bold.ttf"), 13)

    cell_w, cell_h, cols = 200, 170, 7
    rows = (len(names) + cols - 1) // cols
    grid_w, grid_h = cols * cell_w, rows * cell_h
    left_w = 640 * 4 + 50
    sheet = Image.new("RGBA", (left_w + grid_w + 20, max(1136 + 40, grid_h + 40)), (24, 26, 34, 255))
    d = ImageDraw.Draw(sheet)
    sheet.alpha_composite(main_screen(root), (10, 30))
    d.text((10, 8), "main screen mock-up (design canvas 640 x 1136)", font=label_font, fill=(230, 230, 240))
    pop = Image.new("RGBA", (640, 1136), (0, 0, 64, 255))
    pop.alpha_composite(Image.new("RGBA", (640, 1136), (0, 0, 0, 128)))
    pop.alpha_composite(popup_preview(root))
    sheet.alpha_composite(pop, (660, 30))
    d.text((660, 8), "free credits popup mock-up", font=label_font, fill=(230, 230, 240))
    rules = Image.new("RGBA", (640, 1136), (0, 0, 64, 255))
    rules.alpha_composite(Image.new("RGBA", (640, 1136), (0, 0, 0, 128)))
    rules.alpha_composite(rules_preview(root))
    sheet.alpha_composite(rules, (1310, 30))
    d.text((1310, 8), "rules popup mock-up", font=label_font, fill=(230, 230, 240))
    sheet.alpha_composite(house_ad_preview(root), (1960, 30))
    d.text((1960, 8), "house ad mock-up (banner and interstitial)", font=label_font, fill=(230, 230, 240))

    for i, name in enumerate(names):
        img = Image.open(os.path.join(root, name + ".png")).convert("RGBA")
        gx, gy = left_w + (i % cols) * cell_w, 30 + (i // cols) * cell_h
        box_w, box_h = cell_w - 12, cell_h - 40
        scale = min(1.0, box_w / img.width, box_h / img.height)
        shown = img if scale == 1.0 else img.resize((max(1, round(img.width * scale)),
                                                    max(1, round(img.height * scale))), Image.LANCZOS)
        back = checker(box_w, box_h)
        back.alpha_composite(shown, ((box_w - shown.width) // 2, (box_h - shown.height) // 2))
        sheet.alpha_composite(back, (gx, gy))
        caption = "%s  %dx%d" % (name.replace("Images/", ""), img.width, img.height)
        d.text((gx, gy + box_h + 4), caption, font=label_font, fill=(230, 230, 240))
    sheet.convert("RGB").save(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
