"""The three full-screen menu pictures: title (menu.png), level select (level.png), help (help.png)."""
import math
import random

import props
from font import draw_text, draw_text_centred, text_width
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


def _title_word(c, word, cx, y, scale):
    """Big gold lettering with a dark edge, a bevel lit from the top-left and a drop shadow."""
    w = text_width(word, scale)
    x = cx - w // 2
    layer = Canvas(W, H)
    draw_text(layer, word, x, y, "go2", scale)
    # bevel: light on top/left of each letter pixel block, dark on bottom/right
    m = layer.a[:, :, 3] > 0
    lit = m.copy()
    lit[scale // 3 :, :] &= ~m[: -(scale // 3), :]
    lit2 = m.copy()
    lit2[:, scale // 3 :] &= ~m[:, : -(scale // 3)]
    dark = m.copy()
    dark[: -(scale // 3), :] &= ~m[scale // 3 :, :]
    layer.a[m] = col("go2")
    for yy in range(H):
        band = (yy - y) / (8 * scale)
        if 0.45 < band < 0.9:
            row = m[yy]
            layer.a[yy][row] = col("go1")
    layer.a[lit | lit2] = col("go3")
    layer.a[dark] = col("go0")
    shadow = Canvas(W, H)
    shadow.a[:, :] = 0
    sm = np.roll(np.roll(m, scale // 2 + 2, axis=0), scale // 2 + 2, axis=1)
    shadow.a[sm] = col((10, 8, 16, 200))
    edge = Canvas(W, H)
    edge.a[m] = col("ink")
    for _ in range(2):
        edge.outline("ink")
    c.blit(shadow, 0, 0)
    c.blit(edge, 0, 0)
    c.blit(layer, 0, 0)


import numpy as np  # noqa: E402  (used by _title_word)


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
    """Title art: transparent sky (the arrow shower shows through), the name, a castle on a hill."""
    c = Canvas(W, H)
    # far hills
    for x in range(W):
        top = int(300 + 14 * math.sin(x / 97.0) + 9 * math.sin(x / 41.0 + 1.0))
        c.rect(x, top, 1, H - top, "fh1")
        c.rect(x, top, 1, 2, "fh2")
    _castle(c, 220, 330, scale=1.0)
    # near hill with the road to the gate
    for x in range(W):
        top = int(330 + 30 * (abs(x - 320) / 320.0) ** 2 * 2 - 10 * math.sin(x / 70.0))
        c.rect(x, top, 1, H - top, "gr1")
        c.rect(x, top, 1, 2, "gr2")
        c.px(x, top, "gr3")
    rnd = random.Random(5)
    for _ in range(500):
        x, y = rnd.randrange(W), rnd.randrange(340, H)
        if c.get(x, y)[:3] == PAL["gr1"]:
            c.px(x, y, "gr0" if rnd.random() < 0.7 else "gr2")
    c.poly([(308, 330), (332, 330), (372, 480), (268, 480)], "ea1")
    c.poly([(312, 330), (328, 330), (352, 480), (288, 480)], "ea2")
    # a dark plate behind the buttons keeps their text readable
    c.rect(268, 370, 104, 80, (26, 22, 34, 220))
    c.frame_rect(268, 370, 104, 80, "go1")
    c.frame_rect(269, 371, 102, 78, "go0")
    # trees and the waiting horse
    tree = props.tree().crop(0, 0, 48, 64)
    c.blit(tree, 60, 300)
    c.blit(tree, 520, 310)
    horse = props.horse().crop(0, 0, 44, 32)
    c.blit(horse, 150, 352)
    _title_word(c, "Korvessa", W // 2, 40, 8)
    draw_text_centred(c, "A tale of one arrow too many", W // 2, 128, "white", 2, shadow="ink")
    return c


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
    _title_word(c, "Choose a level", W // 2, 20, 4)
    spots = [(1, 135, 92, "Level I", "The Keep"), (2, 360, 92, "Level II", "The Moat"),
             (3, 245, 300, "Level III", "The Fortress")]
    for n, x, y, name, sub in spots:
        pw, ph = 160, 120
        _frame(c, x, y + 20, pw, ph)
        c.blit(_level_picture(n, pw, ph), x, y + 20)
        draw_text_centred(c, name, x + pw // 2, y - 4, "go3", 2, shadow="ink")
        draw_text_centred(c, sub, x + pw // 2, y + 20 + ph + 10, "white", 1, shadow="ink")
    return c


KEYS = [
    ("A / D", "Walk left and right"),
    ("W / S", "Climb up and down ladders"),
    ("SPACE", "Jump"),
    ("Mouse", "Aim the bow"),
    ("Hold left button", "Draw the bow"),
    ("Release it", "Shoot the arrow"),
    ("K", "Give up this life"),
    ("ESCAPE", "Back to the menu"),
]

GOAL = [
    "Take the crown and bring it back",
    "to your horse.",
    "",
    "Shoot the crank to lower the",
    "drawbridge.",
    "",
    "Guards kill by touch: shoot",
    "them before they reach you!",
]


def help_screen():
    c = _stone_backdrop(57, 0.9)
    # parchment sheet for the keyboard and mouse controls
    c.rect(14, 48, 388, 418, "ui0")
    c.rect(16, 50, 384, 414, (214, 196, 156))
    c.rect(16, 50, 384, 2, (236, 222, 186))
    c.rect(16, 50, 2, 414, (236, 222, 186))
    ink = (52, 36, 26)
    red = (140, 30, 30)
    _title_word(c, "How to play", 300, 6, 3)
    draw_text(c, "Keyboard and mouse", 30, 62, red, 2)
    y = 90
    for key, what in KEYS:
        draw_text(c, key, 30, y, ink, 2)
        draw_text(c, what, 30 + 12, y + 18, ink, 1)
        y += 32
    y += 6
    draw_text(c, "The goal", 30, y, red, 2)
    y += 24
    for line in GOAL:
        draw_text(c, line, 30, y, ink, 2 if False else 1)
        y += 11
    # keep the controller panel's place and the Back button clear; a crown and a sword above it
    cr = props.crown().crop(0, 10, 16, 22).scaled(3)
    c.blit(cr, 440, 60)
    sw = props.sword_arm().scaled(3)
    c.blit(sw, 540, 44)
    bw = props.bow_arm().scaled(3)
    c.blit(bw, 580, 70)
    return c
