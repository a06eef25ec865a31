"""The three full-screen menu pictures: title (menu.png), level select (level.png), help (help.png)."""
import math
import random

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


def _castle(c, x0, ground, scale=1.0, lit=True, flags=True):
    """A castle silhouette with towers, battlements and lit windows."""
    s = scale
    wall = "st1"
    dark = "st0"

    def block(x, y, w, h, colr=wall):
        c.rect(int(x0 + x * s), int(ground - (y + h) * s), max(1, int(w * s)), max(1, int(h * s)),
               colr)

    def battlement(x, y, w):
        n = int(w // 8)
        for k in range(n):
            if k % 2 == 0:
                block(x + k * 8, y, 6, 6)

    # keep and curtain wall
    block(0, 0, 200, 60)
    block(0, 0, 200, 4, dark)
    battlement(0, 60, 200)
    block(60, 0, 80, 120)
    battlement(60, 120, 80)
    for tx in (0, 170):
        block(tx, 0, 30, 100)
        battlement(tx, 100, 30)
        block(tx - 2, 100, 34, 3, "st2")
    block(60, 120, 80, 2, "st2")
    # light edges on the left faces
    block(0, 0, 3, 100, "st2")
    block(60, 0, 3, 120, "st2")
    block(170, 0, 3, 100, "st2")
    # gate
    block(88, 0, 24, 36, "ink")
    block(90, 34, 20, 4, "ink")
    # windows
    wcol = "nw2" if lit else "nw0"
    for wx, wy in ((10, 70), (180, 70), (75, 80), (115, 80), (95, 95), (75, 40), (115, 40)):
        block(wx, wy, 6, 10, "ink")
        block(wx + 1, wy + 1, 4, 8, wcol)
    if flags:
        for fx, fy in ((14, 106), (184, 106), (99, 126)):
            block(fx, fy, 2, 24, "ink")
            block(fx + 2, fy + 14, 14, 9, "rd1")
            block(fx + 2, fy + 20, 14, 3, "rd0")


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
    _castle(c, 220, 330, scale=1.0)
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


def _level_picture(n, w, h):
    """A small scene for each level: a keep by day, a castle over a moat at dusk, a fortress at night."""
    skies = {1: ("sky2", "sky"), 2: ((228, 150, 110), (120, 96, 150)), 3: ("nw1", "nw0")}
    top, bottom = skies[n]
    p = Canvas(w, h)
    for y in range(h):
        t = y / h
        a, b = col(top), col(bottom)
        p.rect(0, y, w, 1, tuple(int(a[k] * (1 - t) + b[k] * t) for k in range(3)))
    if n == 3:
        rnd = random.Random(9)
        for _ in range(40):
            p.px(rnd.randrange(w), rnd.randrange(h // 2), "white")
        p.disc(w - 24, 20, 8, "snow")
        p.disc(w - 20, 18, 7, "nw0")
    for x in range(w):
        top_ = int(h * 0.55 + 8 * math.sin(x / 19.0 + n))
        p.rect(x, top_, 1, h - top_, "mt1" if n != 3 else "mt0")
    ground = h - 22
    if n == 1:
        _castle(p, 40, ground, scale=0.45, lit=False)
    elif n == 2:
        _castle(p, 22, ground, scale=0.55, lit=True)
    else:
        _castle(p, 4, ground, scale=0.75, lit=True)
    p.rect(0, ground, w, h - ground, "gr1" if n != 3 else "gr0")
    p.rect(0, ground, w, 1, "gr2")
    if n >= 2:
        mx = {2: 38, 3: 30}[n]
        p.rect(mx - 20, ground, 24, 6, "wa1")
        p.rect(mx - 20, ground, 24, 1, "wa3")
        p.rect(mx - 20, ground - 2, 26, 2, "wd2")
    if n == 1:
        horse = props.horse().crop(0, 0, 44, 32)
        p.blit(horse, 6, ground - 31)
    return p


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
        c.blit(_level_picture(n, pw, ph), x, y + 36)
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
