"""Small pixel-art toolkit shared by the art and map generators.

Everything is drawn with hard edges (no antialiasing) on RGBA numpy arrays, so the output is exact
and the same on every run.
"""
import pathlib

import numpy as np
from PIL import Image, ImageDraw

# One palette for the whole game; light comes from the top-left.
PAL = {
    "clear": (0, 0, 0, 0),
    "ink": (26, 22, 34),
    "ink2": (44, 38, 56),
    "white": (244, 240, 228),
    "shadow": (0, 0, 0, 90),
    # stone (solid)
    "st0": (54, 56, 72),
    "st1": (86, 90, 110),
    "st2": (122, 127, 149),
    "st3": (162, 167, 186),
    "st4": (200, 204, 218),
    # stone (background walls: darker so the solid layer stands out)
    "bk0": (24, 24, 34),
    "bk1": (36, 37, 50),
    "bk2": (48, 50, 66),
    "bk3": (62, 64, 82),
    # wood
    "wd0": (58, 36, 26),
    "wd1": (92, 58, 36),
    "wd2": (130, 86, 50),
    "wd3": (170, 120, 70),
    # grass and earth
    "gr0": (34, 70, 40),
    "gr1": (56, 110, 52),
    "gr2": (92, 152, 66),
    "gr3": (146, 196, 92),
    "ea0": (58, 40, 32),
    "ea1": (88, 62, 44),
    "ea2": (120, 88, 60),
    # skin
    "sk0": (176, 116, 88),
    "sk1": (226, 170, 132),
    "sk2": (246, 204, 168),
    # archer green
    "hd0": (30, 72, 42),
    "hd1": (50, 112, 56),
    "hd2": (88, 158, 72),
    "hd3": (140, 200, 100),
    # leather
    "le0": (62, 40, 28),
    "le1": (102, 66, 40),
    "le2": (140, 96, 58),
    # cloth blue-grey (trousers)
    "cl0": (46, 44, 64),
    "cl1": (70, 68, 96),
    "cl2": (98, 96, 128),
    # guard red
    "rd0": (98, 24, 30),
    "rd1": (150, 38, 42),
    "rd2": (198, 64, 56),
    "rd3": (232, 110, 90),
    # steel
    "sl0": (70, 76, 90),
    "sl1": (112, 120, 136),
    "sl2": (160, 168, 184),
    "sl3": (214, 220, 232),
    # gold
    "go0": (128, 80, 20),
    "go1": (186, 130, 32),
    "go2": (232, 184, 52),
    "go3": (255, 232, 130),
    # jewels
    "je_r": (214, 40, 60),
    "je_b": (60, 110, 230),
    "je_g": (40, 190, 110),
    # sky and far hills
    "sky": (93, 127, 179),
    "sky2": (130, 160, 204),
    "mt0": (58, 72, 108),
    "mt1": (76, 94, 134),
    "mt2": (100, 120, 160),
    "mt3": (136, 156, 192),
    "snow": (226, 234, 244),
    "snow2": (184, 198, 222),
    "fh0": (40, 62, 66),
    "fh1": (52, 80, 74),
    "fh2": (66, 98, 80),
    # water
    "wa0": (28, 50, 92),
    "wa1": (40, 72, 126),
    "wa2": (70, 112, 168),
    "wa3": (140, 176, 214),
    # fire
    "fi0": (170, 40, 20),
    "fi1": (232, 96, 24),
    "fi2": (252, 168, 40),
    "fi3": (255, 236, 140),
    # horse
    "ho0": (70, 40, 26),
    "ho1": (112, 66, 38),
    "ho2": (152, 96, 56),
    "ho3": (186, 130, 80),
    # night window
    "nw0": (20, 28, 60),
    "nw1": (34, 48, 96),
    "nw2": (230, 210, 130),
    # ui plate
    "ui0": (34, 26, 22),
    "ui1": (60, 44, 34),
    "ui2": (88, 66, 48),
}


def col(c):
    """A palette name or an (r, g, b[, a]) tuple as an RGBA tuple."""
    if isinstance(c, str):
        c = PAL[c]
    if len(c) == 3:
        return (c[0], c[1], c[2], 255)
    return tuple(c)


def shade(c, f):
    """The colour scaled by f (keeps alpha)."""
    r, g, b, a = col(c)
    return (min(255, int(r * f)), min(255, int(g * f)), min(255, int(b * f)), a)


class Canvas:
    """An RGBA picture with hard-edged drawing operations."""

    def __init__(self, w, h, fill="clear"):
        self.w, self.h = w, h
        self.a = np.zeros((h, w, 4), np.uint8)
        if fill != "clear":
            self.a[:, :] = col(fill)

    # --- single pixels and boxes ---
    def px(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.a[y, x] = col(c)

    def get(self, x, y):
        return tuple(int(v) for v in self.a[y, x])

    def opaque(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h and self.a[y, x, 3] > 0

    def rect(self, x, y, w, h, c):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.w, x + w), min(self.h, y + h)
        if x1 > x0 and y1 > y0:
            self.a[y0:y1, x0:x1] = col(c)

    def frame_rect(self, x, y, w, h, c):
        self.rect(x, y, w, 1, c)
        self.rect(x, y + h - 1, w, 1, c)
        self.rect(x, y, 1, h, c)
        self.rect(x + w - 1, y, 1, h, c)

    def line(self, x0, y0, x1, y1, c):
        """Bresenham line, both ends included."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.px(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def _draw(self, fn):
        img = Image.fromarray(self.a, "RGBA")
        fn(ImageDraw.Draw(img))
        self.a = np.array(img)

    def poly(self, pts, c):
        self._draw(lambda d: d.polygon([tuple(p) for p in pts], fill=col(c)))

    def ellipse(self, x0, y0, x1, y1, c):
        self._draw(lambda d: d.ellipse((x0, y0, x1, y1), fill=col(c)))

    def disc(self, cx, cy, r, c):
        """A filled circle by distance test (rounder than small PIL ellipses)."""
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px(x, y, c)

    # --- ascii stamps ---
    def stamp(self, rows, x, y, key):
        """Draws ascii art: each character is looked up in key ('.' and ' ' are skipped)."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch in ". ":
                    continue
                self.px(x + i, y + j, key[ch])

    # --- composition ---
    def blit(self, other, x, y):
        """Draws other over this canvas; fully transparent pixels are skipped."""
        for j in range(other.h):
            ty = y + j
            if not 0 <= ty < self.h:
                continue
            for i in range(other.w):
                tx = x + i
                if not 0 <= tx < self.w:
                    continue
                p = other.a[j, i]
                if p[3] == 0:
                    continue
                if p[3] == 255:
                    self.a[ty, tx] = p
                else:
                    self.a[ty, tx] = _over(p, self.a[ty, tx])

    def outline(self, c="ink", diagonal=False):
        """Paints c on every transparent pixel that touches an opaque one."""
        op = self.a[:, :, 3] > 0
        near = np.zeros_like(op)
        near[1:, :] |= op[:-1, :]
        near[:-1, :] |= op[1:, :]
        near[:, 1:] |= op[:, :-1]
        near[:, :-1] |= op[:, 1:]
        if diagonal:
            near[1:, 1:] |= op[:-1, :-1]
            near[1:, :-1] |= op[:-1, 1:]
            near[:-1, 1:] |= op[1:, :-1]
            near[:-1, :-1] |= op[1:, 1:]
        self.a[near & ~op] = col(c)

    def flipped(self):
        out = Canvas(self.w, self.h)
        out.a = self.a[:, ::-1].copy()
        return out

    def crop(self, x, y, w, h):
        out = Canvas(w, h)
        out.a = self.a[y : y + h, x : x + w].copy()
        return out

    def scaled(self, k):
        out = Canvas(self.w * k, self.h * k)
        out.a = np.repeat(np.repeat(self.a, k, axis=0), k, axis=1)
        return out

    def recolour(self, mapping):
        """Replaces exact colours (palette names or tuples) by others."""
        for src, dst in sorted(mapping.items(), key=lambda kv: str(kv[0])):
            m = np.all(self.a == np.array(col(src), np.uint8), axis=2)
            self.a[m] = col(dst)

    def save(self, path):
        path = pathlib.Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        Image.fromarray(self.a, "RGBA").save(path, format="PNG", optimize=False, compress_level=9)


def _over(src, dst):
    a = src[3] / 255.0
    out = np.zeros(4, np.uint8)
    for k in range(3):
        out[k] = int(round(src[k] * a + dst[k] * (1 - a)))
    out[3] = max(int(dst[3]), int(src[3]))
    return out


def strip(frames):
    """Joins equally sized frames left to right into one sheet."""
    w, h = frames[0].w, frames[0].h
    out = Canvas(w * len(frames), h)
    for i, f in enumerate(frames):
        assert (f.w, f.h) == (w, h)
        out.a[:, i * w : (i + 1) * w] = f.a
    return out
