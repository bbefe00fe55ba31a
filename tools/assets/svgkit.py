"""Small helpers for writing the game's pictures as SVG and rendering them with rsvg-convert.

Text is converted to outlines here (fontTools), so a picture never depends on which fonts fontconfig
happens to find on the machine that renders it.
"""
import os
import subprocess
import tempfile

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont


class Face:
    def __init__(self, path):
        self.font = TTFont(path)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.upm = self.font["head"].unitsPerEm
        self.hmtx = self.font["hmtx"]
        self.cap_height = getattr(self.font["OS/2"], "sCapHeight", 0) or int(self.upm * 0.7)

    def _glyph(self, ch):
        name = self.cmap.get(ord(ch))
        if name is None:
            raise KeyError("glyph for %r missing in %s" % (ch, self.font.reader.file.name))
        return name

    def width(self, text, size, tracking=0.0):
        scale = size / self.upm
        return sum(self.hmtx[self._glyph(c)][0] for c in text) * scale + tracking * max(len(text) - 1, 0)

    def path(self, text, size, x, y, anchor="middle", tracking=0.0, max_width=None):
        """Outline of `text` with its baseline at y; anchor is start, middle or end of the advance box.
        With max_width the text is narrowed (not shrunk in height) to fit."""
        width = self.width(text, size, tracking)
        sx = 1.0
        if max_width is not None and width > max_width:
            sx = max_width / width
            width = max_width
        cx = x - {"start": 0, "middle": width / 2, "end": width}[anchor]
        scale = size / self.upm
        pen = SVGPathPen(self.glyphs)
        for c in text:
            name = self._glyph(c)
            self.glyphs[name].draw(TransformPen(pen, (scale * sx, 0, 0, -scale, cx, y)))
            cx += (self.hmtx[name][0] * scale + tracking) * sx
        return pen.getCommands()

    def cap_middle(self, size):
        """Offset from a baseline to the middle of capital letters, to centre a caps label on y."""
        return self.cap_height * size / self.upm / 2


class Doc:
    """One SVG document: shared definitions registered by id (first one wins) and a body."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.defs = {}
        self.body = []

    def define(self, ident, xml):
        self.defs.setdefault(ident, xml)
        return "url(#%s)" % ident

    def add(self, xml):
        self.body.append(xml)

    def svg(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'width="%d" height="%d" viewBox="0 0 %d %d"><defs>%s</defs>%s</svg>'
                % (self.width, self.height, self.width, self.height,
                   "".join(self.defs.values()), "".join(self.body)))


def linear(doc, ident, stops, x1=0, y1=0, x2=0, y2=1):
    """Vertical (by default) gradient over the object's bounding box; stops are (offset, colour[, opacity])."""
    parts = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>'
                    % (s[0], s[1], s[2] if len(s) > 2 else 1) for s in stops)
    return doc.define(ident, '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                      % (ident, x1, y1, x2, y2, parts))


def radial(doc, ident, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    parts = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>'
                    % (s[0], s[1], s[2] if len(s) > 2 else 1) for s in stops)
    return doc.define(ident, '<radialGradient id="%s" cx="%s" cy="%s" r="%s" fx="%s" fy="%s">%s</radialGradient>'
                      % (ident, cx, cy, r, cx if fx is None else fx, cy if fy is None else fy, parts))


def drop_shadow(doc, ident, dx=0, dy=3, blur=3, opacity=0.5, colour="#000000"):
    return doc.define(ident, (
        '<filter id="%s" x="-30%%" y="-30%%" width="160%%" height="160%%">'
        '<feGaussianBlur in="SourceAlpha" stdDeviation="%s"/><feOffset dx="%s" dy="%s" result="b"/>'
        '<feFlood flood-color="%s" flood-opacity="%s"/><feComposite in2="b" operator="in" result="s"/>'
        '<feMerge><feMergeNode in="s"/><feMergeNode in="SourceGraphic"/></feMerge></filter>')
        % (ident, blur, dx, dy, colour, opacity))


def glow(doc, ident, colour, blur, strength=1.0, brighten=0.0):
    """Halo of `colour` around the source, and the source itself washed with white by `brighten`."""
    return doc.define(ident, (
        '<filter id="%s" x="-40%%" y="-40%%" width="180%%" height="180%%" color-interpolation-filters="sRGB">'
        '<feGaussianBlur in="SourceAlpha" stdDeviation="%s" result="b"/>'
        '<feFlood flood-color="%s" flood-opacity="%s"/><feComposite in2="b" operator="in" result="h"/>'
        '<feFlood flood-color="#ffffff" flood-opacity="%s"/><feComposite in2="SourceAlpha" operator="in" result="w"/>'
        '<feMerge><feMergeNode in="h"/><feMergeNode in="h"/><feMergeNode in="h"/><feMergeNode in="SourceGraphic"/>'
        '<feMergeNode in="w"/></feMerge></filter>')
        % (ident, blur, colour, strength, brighten))


def star_points(cx, cy, outer, inner, points=5, rotation=-90.0):
    import math
    out = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rotation + i * 180.0 / points)
        out.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(out)


def render(jobs, workers=None):
    """Render (svg_text, png_path) pairs with rsvg-convert, several at a time."""
    from concurrent.futures import ThreadPoolExecutor

    tmp = tempfile.mkdtemp(prefix="quintaro-svg-")

    def one(job):
        svg, png = job
        os.makedirs(os.path.dirname(png), exist_ok=True)
        src = os.path.join(tmp, os.path.basename(png) + ".svg")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg)
        part = png + ".part"
        subprocess.run(["rsvg-convert", "-f", "png", "-o", part, src], check=True)
        os.replace(part, png)
        os.remove(src)

    with ThreadPoolExecutor(max_workers=workers or os.cpu_count() or 2) as pool:
        list(pool.map(one, jobs))
    os.rmdir(tmp)
