"""The three full-screen menu pictures: title (menu.png), level select (level.png), help (help.png)."""
import math
import pathlib
import random
from xml.etree import ElementTree

import numpy as np

import figures
import props
from font import draw_text, draw_text_centred
from pix import PAL, Canvas, col, shade

W, H = 640, 480


def _stone_backdrop(seed, dark=1.0):
    """A dark castle-wall backdrop of large blocks."""
    c = Canvas(W, H, fill=shade("bk1", dark))
    rnd = random.Random(seed)
    for row in range(0, H, 16):
        off = 16 if (row // 16) % 2 else 0
        for x in range(-off, W, 32):
            f = (0.85 + rnd.random() * 0.3) * dark
            c.rect(x + 1, row + 1, 31, 15, shade("bk2", f))
            c.rect(x + 1, row + 1, 31, 1, shade("bk3", f))
    return c


def _title_word(c, word, cx, y, scale, bold=True):
    """Big gold lettering: lit from the top-left (light top edges, dark lower edges), a dark rim
    and a drop shadow."""
    layer = Canvas(W, H)
    draw_text_centred(layer, word, cx, y, "go2", scale, bold=bold)
    m = layer.a[:, :, 3] > 0
    k = max(1, scale // 3)
    up = np.zeros_like(m)
    up[k:, :] = m[:-k, :]
    left = np.zeros_like(m)
    left[:, k:] = m[:, :-k]
    down = np.zeros_like(m)
    down[:-k, :] = m[k:, :]
    rows = np.arange(H)[:, None].repeat(W, axis=1)
    lower = (rows - y) > 4.6 * scale
    layer.a[m & lower] = col("go1")
    layer.a[m & ~up] = col("go3")
    layer.a[m & ~left & up] = col("go3")
    layer.a[m & ~down] = col("go0")
    shadow = Canvas(W, H)
    d = max(2, scale // 2 + 1)
    sm = np.zeros_like(m)
    sm[d:, d:] = m[:-d, :-d]
    shadow.a[sm] = col((8, 6, 14))
    rim = Canvas(W, H)
    rim.a[m] = col("ink")
    rim.outline("ink", diagonal=True)
    if scale >= 4:
        rim.outline("ink")
    c.blit(shadow, 0, 0)
    c.blit(rim, 0, 0)
    c.blit(layer, 0, 0)


NIGHT = (0.84, 0.88, 1.02)  # moonlit stone: the in-game palette, cooled
DAY = (1.0, 1.0, 1.0)


class _Mason:
    """Draws castle walls the way the in-game tiles are drawn, in one light: 8 x 4 brickwork laid
    on the screen's 16-pixel grid, capped walkways, merlons, corbels and arched windows."""

    def __init__(self, tint, seed, lit):
        self.tint, self.rnd, self.lit = tint, random.Random(seed), lit

    def stone(self, name, f=1.0):
        r, g, b, a = col(name)
        t = self.tint
        return (min(255, int(r * t[0] * f)), min(255, int(g * t[1] * f)),
                min(255, int(b * t[2] * f)), a)

    def stonework(self, c, x, y, w, h, f=1.0):
        """Bricks in offset courses, each with a lit top-left edge; f darkens or brightens the
        whole face."""
        mortar, base, hi = self.stone("st0", f), self.stone("st1", f), self.stone("st2", f)
        c.rect(x, y, w, h, mortar)
        for row in range(y // 4, (y + h + 3) // 4):
            off = 4 if row % 2 else 0
            for bx in range((x - off) // 8 * 8 + off, x + w, 8):
                k = 0.9 + self.rnd.random() * 0.2
                x0, x1 = max(x, bx + 1), min(x + w, bx + 8)
                y0, y1 = max(y, row * 4 + 1), min(y + h, row * 4 + 4)
                if x1 <= x0 or y1 <= y0:
                    continue
                c.rect(x0, y0, x1 - x0, y1 - y0, shade(base, k))
                if y0 == row * 4 + 1:
                    c.rect(x0, y0, x1 - x0, 1, shade(hi, k))
                if x0 == bx + 1 and y0 + 1 < y1:
                    c.px(x0, y0 + 1, shade(hi, k))

    def parapet(self, c, x, y, w, merlon, gap):
        """Merlons of `merlon` pixels with `gap`-pixel crenels on a capped walkway at y, the cap's
        upper edge catching the light and a dark line below it."""
        k = x
        while k < x + w:
            mw = min(merlon, x + w - k)
            self.stonework(c, k, y - 8, mw, 8)
            c.rect(k, y - 8, mw, 2, self.stone("st3"))
            c.rect(k, y - 8, mw, 1, self.stone("st4"))
            c.rect(k, y - 8, 1, 8, self.stone("st3"))
            c.rect(k + mw - 1, y - 7, 1, 7, self.stone("st0"))
            k += merlon + gap
        c.rect(x, y, w, 3, self.stone("st3"))
        c.rect(x, y, w, 1, self.stone("st4"))
        c.rect(x, y + 3, w, 1, self.stone("st0"))

    def corbels(self, c, x, y, w):
        """A parapet standing out on a row of brackets with dark gaps between."""
        c.rect(x, y, w, 4, self.stone("st0"))
        for k in range(x + 1, x + w - 1, 4):
            c.rect(k, y, 2, 3, self.stone("st2"))
            c.px(k, y, self.stone("st3"))

    def window(self, c, x, y):
        """An arched 6 x 10 window in pale stones with a cross bar: lit from inside at night,
        showing the sky by day."""
        glass, glow = ((col("nw2"), (250, 230, 160)) if self.lit else
                       (col("nw1"), col("wa2")))
        c.rect(x - 1, y, 8, 12, self.stone("st3"))
        c.rect(x, y - 1, 6, 1, self.stone("st3"))
        c.rect(x, y + 1, 6, 10, glass)
        c.rect(x + 1, y, 4, 1, glass)
        c.rect(x + 1, y + 2, 2, 5, glow)
        c.rect(x + 3, y + 1, 1, 10, self.stone("st0"))
        c.rect(x, y + 6, 6, 1, self.stone("st0"))
        c.rect(x - 2, y + 11, 10, 2, self.stone("st3"))  # sill
        c.rect(x - 2, y + 11, 10, 1, self.stone("st4"))
        c.rect(x - 2, y + 13, 10, 1, self.stone("st0"))

    def slit(self, c, x, y):
        c.rect(x - 1, y - 1, 4, 10, self.stone("st3"))
        c.rect(x, y, 2, 8, "ink")
        c.rect(x - 1, y + 3, 4, 1, "ink")

    def flag(self, c, x, top, length, cloth="rd1"):
        """A pole from the merlons at (x, top + length) up to top, with a swallow-tailed flag."""
        c.rect(x, top, 1, length, self.stone("sl1"))
        c.px(x, top - 1, "go2")
        fw, fh = 14, 8
        c.rect(x + 1, top + 1, fw, fh, cloth)
        c.rect(x + 1, top + 1, fw, 1, shade(cloth, 1.35))
        c.rect(x + 1, top + fh - 1, fw, 1, shade(cloth, 0.7))
        c.rect(x + fw - 2, top + 4, 3, 2, "clear")
        c.px(x + fw - 3, top + 4, shade(cloth, 0.7))
        c.px(x + fw - 3, top + 5, shade(cloth, 0.7))

    def castle(self, c, ground):
        """The castle from the columns 220 to 420 standing on `ground`: a curtain wall between
        two round towers lit from the left, the keep on its corbels, lit arched windows, arrow
        slits, and the gate's portcullis half raised."""
        base = ground + 12  # the hill hides the foot of the walls
        self.stonework(c, 252, 270, 136, base - 270)
        self.parapet(c, 252, 270, 136, 8, 8)
        # shadows thrown to the right by the towers and the keep
        for sx, sw in ((252, 6), (364, 10)):
            self.stonework(c, sx, 274, sw, base - 274, 0.62)
        for sx in (263, 375):
            self.slit(c, sx, 290)
        # the towers: a lit left side and a shaded right side make them round
        for tx in (220, 388):
            self.stonework(c, tx, 226, 32, base - 226)
            self.stonework(c, tx, 226, 4, base - 226, 1.18)
            self.stonework(c, tx + 24, 226, 8, base - 226, 0.78)
            self.stonework(c, tx + 29, 226, 3, base - 226, 0.6)
            self.corbels(c, tx - 2, 222, 36)
            self.parapet(c, tx - 2, 218, 36, 6, 4)
            c.rect(tx - 2, 222, 1, 4, self.stone("st3"))
            self.window(c, tx + 13, 236)
            self.slit(c, tx + 15, 272)
            self.slit(c, tx + 15, 298)
        # the keep
        self.stonework(c, 276, 206, 88, base - 206)
        self.stonework(c, 276, 206, 3, base - 206, 1.18)
        self.stonework(c, 358, 206, 6, base - 206, 0.72)
        self.corbels(c, 274, 202, 92)
        self.parapet(c, 274, 198, 92, 8, 6)
        c.rect(274, 202, 1, 4, self.stone("st3"))
        for wx in (294, 317, 340):
            self.window(c, wx, 220)
        for wx in (300, 334):
            self.window(c, wx, 250)
        # the gate: an arch of pale stones round a dark passage and the portcullis
        gx, gy, gw = 306, 300, 28
        r = gw // 2
        for y in range(gy - 3, base):
            for x in range(gx - 3, gx + gw + 3):
                dx, dy = x + 0.5 - (gx + r), max(0.0, (gy + r) - (y + 0.5))
                d = math.hypot(dx, dy)
                if d <= r:
                    c.px(x, y, "ink")
                elif d <= r + 3:
                    stone = int(math.degrees(math.atan2(dy, dx)) // 30) % 2
                    c.px(x, y, self.stone("st3" if stone else "st2"))
        for x in range(gx + 2, gx + gw - 1, 4):
            c.rect(x, gy + 1, 2, 24, self.stone("sl1", 0.9))
            c.rect(x, gy + 1, 1, 24, self.stone("sl2", 0.9))
            c.px(x, gy + 25, self.stone("sl2"))
        for y in (gy + 8, gy + 18):
            c.rect(gx + 1, y, gw - 2, 2, self.stone("sl1", 0.9))
            c.rect(gx + 1, y, gw - 2, 1, self.stone("sl2", 0.9))
        self.flag(c, 234, 190, 20)
        self.flag(c, 402, 190, 20)
        self.flag(c, 320, 164, 26)


def menu():
    """Title art at night. The sky is left transparent so the arrow shower (drawn behind this
    picture) shows through; stars and the moon are small enough to sit among the arrows."""
    c = Canvas(W, H)
    rnd = random.Random(5)
    for _ in range(90):
        x, y = rnd.randrange(W), rnd.randrange(6, 280)
        if 150 < y < 175:
            continue
        c.px(x, y, "white" if rnd.random() < 0.3 else "snow2")
    c.disc(548, 190, 18, "snow")
    c.disc(556, 184, 16, "clear")
    # far hills
    for x in range(W):
        top = int(300 + 14 * math.sin(x / 97.0) + 9 * math.sin(x / 41.0 + 1.0))
        c.rect(x, top, 1, H - top, "fh0")
        c.rect(x, top, 1, 1, "fh1")
    _Mason(NIGHT, 23, lit=True).castle(c, 330)
    # near hill with the road to the gate, lit by the moon from the right
    for x in range(W):
        top = int(330 + 30 * (abs(x - 320) / 320.0) ** 2 * 2 - 10 * math.sin(x / 70.0))
        c.rect(x, top, 1, H - top, "gr0")
        c.rect(x, top, 1, 2, "gr1")
    for _ in range(400):
        x, y = rnd.randrange(W), rnd.randrange(340, H)
        if c.get(x, y)[:3] == PAL["gr0"]:
            c.px(x, y, "gr1" if rnd.random() < 0.6 else "hd0")
    c.poly([(308, 330), (332, 330), (372, 480), (268, 480)], "ea0")
    c.poly([(312, 330), (328, 330), (352, 480), (288, 480)], "ea1")
    # a dark plate behind the buttons keeps their text readable
    c.rect(266, 368, 108, 84, (20, 16, 26))
    c.frame_rect(266, 368, 108, 84, "go1")
    c.frame_rect(267, 369, 106, 82, "go0")
    c.rect(268, 370, 104, 1, "go0")
    tree = props.tree().crop(0, 0, 48, 64)
    c.blit(tree, 60, 300)
    c.blit(tree, 520, 310)
    horse = props.horse().crop(0, 0, 44, 32)
    c.blit(horse, 150, 352)
    archer = Canvas(14, 30)
    archer.blit(_frame_of("player", 4), 0, 0)
    c.blit(archer, 196, 354)
    _title_word(c, "Korvessa", W // 2, 36, 8)
    draw_text_centred(c, "The archer and the crown", W // 2, 132, "snow", 2, shadow="ink")
    return c


def _frame_of(sheet, i):
    """One 14 x 30 frame of the archer's or the guard's sheet."""
    strip_ = figures.player_sheet() if sheet == "player" else figures.enemy_sheet()
    return strip_.crop(i * 14, 0, 14, 30)


def _frame(c, x, y, w, h):
    c.rect(x - 6, y - 6, w + 12, h + 12, "go0")
    c.rect(x - 5, y - 5, w + 10, h + 10, "go1")
    c.rect(x - 5, y - 5, w + 10, 1, "go3")
    c.rect(x - 5, y - 5, 1, h + 10, "go2")
    c.rect(x - 1, y - 1, w + 2, h + 2, "ink")


ROOT = pathlib.Path(__file__).resolve().parent.parent.parent


def level_sky(n, root=ROOT):
    """The sky colour of level n: its map's backgroundcolor, so that the picture on the level
    select always shows the sky the level is played under."""
    path = root / "assets" / "maps" / f"level{n}" / f"level{n}_map.tmx"
    colour = ElementTree.parse(path).getroot().get("backgroundcolor", "")
    digits = colour.lstrip("#")[-6:]
    if len(digits) != 6:
        raise ValueError(f"{path}: no backgroundcolor")
    return tuple(int(digits[k : k + 2], 16) for k in (0, 2, 4))


def _lightness(rgb):
    return (rgb[0] * 3 + rgb[1] * 6 + rgb[2]) / 10


def _level_picture(n, w, h, sky):
    """A 160 x 120 view of each level: its own sky, the far mountains at a quarter of their size
    seen in every level, and its castle: a keep by day, a castle over a moat, a fortress. Stars
    and a moon come out only when the level's sky is a night one."""
    night = _lightness(sky) < 100
    p = Canvas(w, h, fill=sky)  # the level's sky, flat as the game draws it
    if night:
        rnd = random.Random(9)
        for _ in range(40):
            p.px(rnd.randrange(w), rnd.randrange(h // 2), "white")
        p.disc(w - 24, 20, 8, "snow")
        p.disc(w - 20, 18, 7, sky)
    far = props.mountains()
    k = W // w
    p.blit(_scaled_down(far, k, middle=True), 0, 0)
    ground = h - 22
    # the title's castle in the level's light: whole at half size, or the fortress close up
    tint = NIGHT if night else DAY
    full = Canvas(W, H)
    _Mason(tint, 30 + n, lit=night).castle(full, 330)
    if n == 3:
        castle = full.crop(240, 330 - ground, w, ground)
        cx, cy, gate = 0, 0, w // 2
    else:
        castle = _scaled_down(full.crop(216, 160, 208, 176), 2)
        cx = {1: 52, 2: 28}[n]
        cy, gate = ground - castle.h + 6, cx + (320 - 216) // 2
    p.blit(castle, cx, cy)
    p.rect(0, ground, w, h - ground, "gr1")
    p.rect(0, ground, w, 1, "gr2")
    p.rect(0, ground + 4, w, h - ground - 4, "ea1")
    p.rect(0, ground + 4, w, 1, "ea0")
    if n >= 2:
        # the moat before the gate, and the drawbridge lowered across it
        half = 30 if n == 2 else 44
        p.rect(gate - half, ground, 2 * half, 9, "wa1")
        p.rect(gate - half, ground + 1, 2 * half, 1, "wa2")
        p.rect(gate - half + 2, ground + 4, 6, 1, "wa3")
        p.rect(gate + half - 12, ground + 6, 8, 1, "wa3")
        p.rect(gate - half, ground, 1, 9, "ea0")
        p.rect(gate + half - 1, ground, 1, 9, "ea0")
        bw = 14 if n == 2 else 26
        p.rect(gate - bw // 2, ground - 1, bw, 3, "wd1")
        p.rect(gate - bw // 2, ground - 1, bw, 1, "wd3")
        for x in range(gate - bw // 2 + 3, gate + bw // 2, 4):
            p.px(x, ground, "wd0")
    if n == 1:
        horse = props.horse().crop(0, 0, 44, 32)
        p.blit(horse, -6, ground - 31)
    return p


def _scaled_down(picture, k, middle=False):
    """The picture at 1/k of its size, each pixel taken from the top-left (or the middle) of its
    k x k block: from the top-left, brickwork keeps its mortar lines."""
    out = Canvas(picture.w // k, picture.h // k)
    o = k // 2 if middle else 0
    out.a = picture.a[o::k, o::k][: out.h, : out.w].copy()
    return out


def level():
    c = _stone_backdrop(41)
    _title_word(c, "Choose a level", W // 2, 12, 4)
    # each picture sits just above its "Enter" button (buttons: 175,245 / 400,245 / 285,450)
    spots = [(1, 135, 60, "Level I", "The keep"), (2, 360, 60, "Level II", "The moat"),
             (3, 245, 268, "Level III", "The fortress")]
    pw, ph = 160, 120
    for n, x, y, name, sub in spots:
        draw_text_centred(c, name, x + pw // 2, y, "go3", 2, shadow="ink")
        draw_text_centred(c, sub, x + pw // 2, y + 20, "snow", 1, shadow="ink")
        _frame(c, x, y + 36, pw, ph)
        c.blit(_level_picture(n, pw, ph, level_sky(n)), x, y + 36)
    return c


KEYS = [
    ("A / D", "Walk"),
    ("W / S", "Climb ladders"),
    ("SPACE", "Jump"),
    ("Mouse", "Aim the bow"),
    ("Left button", "Hold: charge"),
    ("", "Let go: shoot"),
    ("K", "Give up"),
    ("ESCAPE", "Back to menu"),
]

GOAL = [
    "Take the crown and bring",
    "it back to your horse.",
    "Shoot the crank to lower",
    "the drawbridge.",
    "Guards kill by touch:",
    "shoot them first!",
]


def help_screen():
    """The controls and the goal. The right-hand area (414, 170)-(636, 426) is left plain for the
    controller panel the game lays over it, and the Back button's place at the top-left is free."""
    c = _stone_backdrop(57, 0.9)
    paper, paper_hi = (214, 196, 156), (236, 222, 186)
    ink = (52, 36, 26)
    red = (140, 30, 30)
    c.rect(14, 46, 390, 422, "ui0")
    c.rect(16, 48, 386, 418, paper)
    c.rect(16, 48, 386, 2, paper_hi)
    c.rect(16, 48, 2, 418, paper_hi)
    _title_word(c, "How to play", 320, 8, 3)
    draw_text(c, "Keyboard and mouse", 30, 60, red, 2)
    c.rect(30, 80, 216, 2, red)
    y = 92
    for key, what in KEYS:
        draw_text(c, key, 30, y, ink, 2)
        draw_text(c, what, 184, y, ink, 2)
        y += 26
    y += 8
    draw_text(c, "The goal", 30, y, red, 2)
    c.rect(30, y + 20, 96, 2, red)
    y += 32
    for line in GOAL:
        draw_text(c, line, 30, y, ink, 2)
        y += 21
    # who is who, above the controller panel
    c.rect(414, 46, 222, 118, "ui0")
    c.rect(416, 48, 218, 114, (44, 40, 52))
    for i, (img, label) in enumerate(((_frame_of("player", 4), "You"),
                                      (_frame_of("enemy", 4), "Guard"))):
        c.blit(img.scaled(3), 430 + i * 70, 54)
        draw_text_centred(c, label, 451 + i * 70, 148, "snow", 1)
    c.blit(props.sword_arm().scaled(3), 500 + 15 + 6, 54 - 18 + 30)
    crown = props.crown().crop(0, 0, 16, 32).scaled(3)
    c.blit(crown, 572, 54)
    draw_text_centred(c, "Crown", 596, 148, "snow", 1)
    return c
