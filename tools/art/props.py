"""Weapons, level furniture and scenery pictures."""
import math
import random

from pix import PAL, Canvas, col, strip

# ---------------------------------------------------------------- weapons


def bow_arm():
    """The bow, pointing up (the way the arrow flies), 12 x 16."""
    c = Canvas(12, 16)
    # stave: a recurve bent towards the top, tips curling back down
    stave = [(0, 9), (1, 8), (2, 7), (3, 6), (4, 6), (5, 5), (6, 5), (7, 6), (8, 6), (9, 7),
             (10, 8), (11, 9)]
    for x, y in stave:
        c.px(x, y, "wd2")
        c.px(x, y + 1, "wd1")
    c.px(5, 5, "wd3")
    c.px(4, 6, "wd3")
    c.rect(5, 6, 2, 2, "le0")  # grip
    # string from tip to tip, drawn back a little
    c.line(0, 10, 5, 13, "white")
    c.line(11, 10, 6, 13, "white")
    # nocked arrow
    c.rect(6, 1, 1, 13, "wd3")
    c.px(5, 13, "rd2")
    c.px(7, 13, "rd2")
    c.px(5, 14, "rd2")
    c.px(7, 14, "rd2")
    c.px(6, 0, "sl3")
    c.px(5, 1, "sl2")
    c.px(7, 1, "sl2")
    return c


def sword_arm():
    """The guard's sword, blade up, 4 x 20."""
    c = Canvas(4, 20)
    c.rect(1, 1, 2, 12, "sl2")
    c.rect(1, 1, 1, 12, "sl3")
    c.px(1, 0, "sl3")
    c.px(2, 0, "sl1")
    c.rect(2, 2, 1, 11, "sl1")
    c.rect(0, 13, 4, 2, "go1")
    c.rect(0, 13, 4, 1, "go2")
    c.rect(1, 15, 2, 3, "le1")
    c.px(1, 16, "le2")
    c.rect(1, 18, 2, 2, "go2")
    c.px(2, 19, "go1")
    return c


def arrow(fire=False):
    """An arrow pointing right, 20 x 5 (20 x 7 with the flame)."""
    h = 7 if fire else 5
    c = Canvas(20, h)
    m = h // 2
    c.rect(3, m, 13, 1, "wd3")
    c.rect(5, m, 10, 1, "wd2")
    # head: a steel barb, lit on its upper face
    c.rect(14, m - 2, 1, 5, "sl0")
    c.rect(15, m - 2, 2, 5, "sl1")
    c.rect(15, m - 2, 2, 1, "sl3")
    c.rect(17, m - 1, 1, 3, "sl2")
    c.px(17, m - 1, "sl3")
    c.px(18, m, "sl3")
    c.px(19, m, "sl2")
    # fletching
    for x in range(0, 5):
        c.px(x, m - 2 + (x // 3), "rd2")
        c.px(x, m + 2 - (x // 3), "rd1")
    c.rect(1, m - 1, 3, 1, "rd2")
    c.rect(1, m + 1, 3, 1, "rd1")
    if fire:
        for x, hh, cc in [(13, 2, "fi1"), (14, 3, "fi2"), (15, 3, "fi2"), (16, 2, "fi3"),
                          (12, 1, "fi0"), (11, 1, "fi1")]:
            c.rect(x, m - hh, 1, hh, cc)
            c.rect(x, m + 1, 1, max(1, hh - 1), cc)
    return c


def cursor():
    """Crosshair, 15 x 15, centred on pixel (7, 7)."""
    c = Canvas(15, 15)
    ring = []
    for y in range(15):
        for x in range(15):
            d = math.hypot(x - 7, y - 7)
            if 4.5 <= d <= 5.5:
                ring.append((x, y))
    for x, y in ring:
        c.px(x, y, "white")
    for k in (0, 1, 2, 3):
        c.px(7, k, "white")
        c.px(7, 14 - k, "white")
        c.px(k, 7, "white")
        c.px(14 - k, 7, "white")
    c.px(7, 7, "rd2")
    # dark edge so it reads on sky and on stone
    white = [(x, y) for y in range(15) for x in range(15) if c.opaque(x, y)]
    for x, y in white:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if 0 <= x + dx < 15 and 0 <= y + dy < 15 and not c.opaque(x + dx, y + dy):
                if (x + dx, y + dy) not in ((0, 0), (14, 0), (0, 14), (14, 14)):
                    c.px(x + dx, y + dy, "ink")
    for x, y in ((0, 0), (14, 0), (0, 14), (14, 14)):
        c.px(x, y, "clear")
    return c


WIN_ARROW = [
    "...........",
    "...........",
    ".....#.....",
    ".....##....",
    "..######...",
    "..#######..",
    "..######...",
    ".....##....",
    ".....#.....",
    "...........",
    "...........",
]


def win_arrow():
    """Six 11 x 11 frames of a golden arrow pointing right, in a two-pixel dark rim so that it reads
    on the gold throne as well as on the sky, at any angle the game turns it to. The game plays
    the frames 5 -> 0: a glint runs along the arrow from its tail to its tip."""
    frames = []
    gold = [(x, y) for y, row in enumerate(WIN_ARROW) for x, ch in enumerate(row) if ch == "#"]
    for i in range(6):
        c = Canvas(11, 11)
        for x, y in gold:
            c.px(x, y, "go2")
        for x, y in gold:  # lit from above: the upper edge bright, the lower edge dark
            if (x, y - 1) not in gold:
                c.px(x, y, "go3")
            elif (x, y + 1) not in gold:
                c.px(x, y, "go1")
        glint = 7 - i  # frame 5 at the tail, frame 0 at the tip
        for x, y in gold:
            if x == glint:
                c.px(x, y, (255, 250, 214))
            elif x == glint - 1 and (x, y - 1) in gold and (x, y + 1) in gold:
                c.px(x, y, "go3")
        c.outline("ink", diagonal=True)
        rim = Canvas(11, 11)
        rim.a = c.a.copy()
        rim.outline((26, 22, 34, 150))
        rim.a[c.a[:, :, 3] > 0] = 0
        c.blit(rim, 0, 0)
        frames.append(c)
    return strip(frames)


# ---------------------------------------------------------------- castle furniture


def crank():
    """Four 16 x 16 frames: a three-spoked winch wheel and its red handle making one full turn."""
    frames = []
    for i in range(4):
        c = Canvas(16, 16)
        c.rect(5, 12, 6, 4, "st1")  # wall mount
        c.rect(5, 12, 6, 1, "st3")
        c.disc(7.5, 7.5, 6.7, "wd0")
        c.disc(7.5, 7.5, 5.6, "wd2")
        c.disc(7.5, 7.5, 4.5, (40, 26, 20))  # the dark wall seen between the spokes
        # light on the rim's top-left
        for y in range(16):
            for x in range(16):
                d = math.hypot(x - 7.5, y - 7.5)
                if 4.5 < d <= 5.6 and x + y < 13:
                    c.px(x, y, "wd3")
        turn = math.radians(-90 + i * 90)
        for k in range(3):
            a = turn + k * 2 * math.pi / 3
            for r10 in range(0, 55):
                r = r10 / 10.0
                c.px(int(7.5 + math.cos(a) * r + 0.5) - (1 if math.cos(a) < 0 else 0),
                     int(7.5 + math.sin(a) * r + 0.5) - (1 if math.sin(a) < 0 else 0), "wd3")
        c.rect(6, 6, 4, 4, "sl1")
        c.rect(6, 6, 2, 2, "sl3")
        hx, hy = round(7.5 + math.cos(turn) * 6.2), round(7.5 + math.sin(turn) * 6.2)
        c.rect(hx - 1, hy - 1, 2, 2, "rd2")
        c.px(hx - 1, hy - 1, "rd3")
        c.outline("ink")
        frames.append(c)
    return strip(frames)


def drawbridge():
    """The bridge standing up, 16 x 96; it falls to the left about its foot."""
    c = Canvas(16, 96)
    rnd = random.Random(7)
    c.rect(0, 0, 16, 96, "wd1")
    for y in range(0, 96, 8):  # planks across the bridge
        c.rect(0, y, 16, 1, "wd0")
        c.rect(1, y + 1, 14, 1, "wd2")
        for _ in range(2):
            gx = rnd.randrange(2, 14)
            c.px(gx, y + rnd.randrange(3, 7), "wd0")
    c.rect(0, 0, 2, 96, "wd0")  # side beams
    c.rect(14, 0, 2, 96, "wd0")
    c.rect(1, 0, 1, 96, "wd2")
    for y in (4, 46, 88):  # iron bands with rivets
        c.rect(0, y, 16, 3, "sl0")
        c.rect(0, y, 16, 1, "sl2")
        for x in (3, 8, 12):
            c.px(x, y + 1, "sl3")
    c.rect(6, 0, 4, 3, "sl1")  # ring for the chain
    c.px(7, 1, "clear")
    c.px(8, 1, "clear")
    return c


def door():
    """A 32 x 48 plank door with iron bands; read well squeezed to a strip or widened."""
    c = Canvas(32, 48)
    c.rect(0, 0, 32, 48, "wd1")
    for x in range(0, 32, 6):
        c.rect(x, 0, 1, 48, "wd0")
        c.rect(x + 1, 0, 1, 48, "wd2")
    for y in (6, 22, 40):
        c.rect(0, y, 32, 3, "sl0")
        c.rect(0, y, 32, 1, "sl2")
        for x in (2, 9, 16, 23, 29):
            c.px(x, y + 1, "sl3")
    c.rect(0, 0, 32, 2, "wd0")
    c.rect(0, 46, 32, 2, "wd0")
    c.rect(0, 0, 2, 48, "wd0")
    c.rect(30, 0, 2, 48, "wd0")
    # ring handle near the free edge
    c.rect(25, 28, 4, 5, "go1")
    c.rect(26, 29, 2, 3, "wd1")
    c.px(25, 28, "go3")
    return c


def crown():
    """Five 16 x 32 frames: a crown twinkling on its cushion (0-3) and the empty cushion (4)."""
    frames = []
    sparkle_at = [(3, 12), (12, 11), (8, 9), (5, 15)]
    for i in range(5):
        c = Canvas(16, 32)
        # stand and cushion
        c.rect(6, 27, 4, 5, "wd1")
        c.rect(6, 27, 1, 5, "wd2")
        c.rect(3, 30, 10, 2, "wd0")
        c.rect(1, 22, 14, 5, "rd1")
        c.rect(2, 22, 11, 1, "rd3")
        c.rect(1, 26, 14, 1, "rd0")
        c.px(1, 22, "clear")
        c.px(14, 22, "clear")
        c.px(0, 24, "go2")
        c.px(15, 24, "go2")
        if i < 4:
            c.rect(2, 17, 12, 5, "go2")
            c.rect(2, 21, 12, 1, "go1")
            c.rect(2, 17, 12, 1, "go3")
            for px_ in (2, 7, 8, 13):  # points
                c.rect(px_, 14, 1, 3, "go2")
            c.rect(4, 15, 1, 2, "go2")
            c.rect(11, 15, 1, 2, "go2")
            c.px(2, 13, "go3")
            c.px(13, 13, "go3")
            c.px(7, 12, "go3")
            c.px(8, 12, "go3")
            c.px(4, 19, "je_b")
            c.px(8, 19, "je_r")
            c.px(7, 19, "je_r")
            c.px(11, 19, "je_g")
        c.outline("ink")
        if i < 4:
            sx, sy = sparkle_at[i]
            for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
                c.px(sx + dx, sy + dy, "white")
            if i % 2 == 0:
                c.px(sx + 2, sy, "go3")
                c.px(sx - 2, sy, "go3")
                c.px(sx, sy - 2, "go3")
                c.px(sx, sy + 2, "go3")
        frames.append(c)
    return strip(frames)


def throne():
    """The king's chair, 32 x 48, seen from the side-front."""
    c = Canvas(32, 48)
    c.rect(4, 2, 24, 30, "go1")  # high back
    c.rect(5, 3, 22, 28, "rd1")
    c.rect(5, 3, 22, 2, "rd3")
    c.rect(5, 3, 2, 28, "rd2")
    c.rect(14, 0, 4, 4, "go2")
    c.px(15, 0, "go3")
    c.rect(2, 0, 3, 6, "go2")
    c.rect(27, 0, 3, 6, "go2")
    c.rect(14, 10, 4, 8, "go2")  # emblem
    c.rect(12, 12, 8, 3, "go2")
    c.rect(2, 30, 28, 6, "rd1")  # seat cushion
    c.rect(2, 30, 28, 2, "rd3")
    c.rect(0, 26, 4, 12, "go1")  # arm rests
    c.rect(28, 26, 4, 12, "go1")
    c.rect(0, 26, 4, 1, "go3")
    c.rect(28, 26, 4, 1, "go3")
    c.rect(2, 36, 28, 4, "go1")
    c.rect(2, 36, 28, 1, "go2")
    c.rect(3, 40, 4, 8, "go1")  # legs
    c.rect(25, 40, 4, 8, "go1")
    c.rect(3, 40, 1, 8, "go2")
    c.rect(25, 40, 1, 8, "go2")
    c.rect(3, 46, 4, 2, "go0")
    c.rect(25, 46, 4, 2, "go0")
    c.px(16, 38, "je_r")
    c.px(9, 38, "je_b")
    c.px(22, 38, "je_b")
    return c


# The archer starts standing in the left 14 columns of the horse's frame, and the horse is drawn
# over him; the horse keeps to the columns right of LEFT_CLEAR so that he stays in full view.
HORSE_LEFT_CLEAR = 15


# The head and neck, from column 32: raised, and half-way down while chewing.
HORSE_HEAD_UP = [
    ".......11...",
    "......m221..",
    ".....mm2222.",
    "....mm22k22.",
    "....m2222222",
    "...mm2222222",
    "...m22221220",
    "..mm2221.111",
    "..m22221....",
    ".mm22221....",
    ".m222221....",
    "mm222221....",
    "m2222221....",
    "22222221....",
    ".2222221....",
    "..222211....",
    "...2211.....",
]
HORSE_HEAD_MID = [
    "......11....",
    ".....m221...",
    "...mmm2222..",
    "..mm2222k22.",
    ".mm222222222",
    "mm2222221222",
    "222222221.10",
    "22222221....",
    "2222221.....",
    "222221......",
    ".2211.......",
]
HORSE_KEY = {"0": PAL["ho0"], "1": PAL["ho1"], "2": PAL["ho2"], "m": PAL["ink2"], "k": PAL["ink"]}


def _horse(head):
    """One 44 x 32 horse frame facing right; head is 'up', 'mid' or 'down'. The hooves stand on
    the frame's bottom row, so a horse placed on a floor stands on it."""
    c = Canvas(44, 32)
    # legs: the far pair darker and thinner, the near pair lit on its front edge
    for x, w, colr in ((22, 2, "ho0"), (31, 2, "ho0"), (18, 3, "ho1"), (34, 3, "ho1")):
        c.rect(x, 17, w, 12, colr)
        c.rect(x, 29, w, 2, "ink2")
    for x in (18, 34):
        c.rect(x, 19, 1, 9, "ho2")
    c.rect(20, 22, 1, 3, "ho0")  # hock
    # body: a barrel lit from above, a darker belly
    c.ellipse(17, 8, 38, 20, "ho1")
    c.ellipse(18, 8, 37, 14, "ho2")
    c.rect(21, 9, 14, 1, "ho3")
    c.rect(20, 19, 16, 1, "ho0")
    # tail falling from the rump
    c.poly([(18, 10), (16, 11), (15, 16), (15, 23), (16, 25), (17, 19), (18, 14)], "ink2")
    # saddle and the archer's green blanket, with a girth and a stirrup
    c.rect(24, 6, 8, 3, "le1")
    c.rect(24, 6, 8, 1, "le2")
    c.rect(23, 9, 11, 6, "hd1")
    c.rect(23, 9, 11, 1, "hd2")
    c.rect(23, 14, 11, 1, "hd0")
    c.rect(27, 15, 1, 4, "le0")
    c.rect(26, 19, 3, 1, "sl2")
    if head == "up":
        c.stamp(HORSE_HEAD_UP, 32, 0, HORSE_KEY)
    elif head == "mid":
        c.stamp(HORSE_HEAD_MID, 32, 6, HORSE_KEY)
    else:
        c.poly([(33, 10), (37, 10), (42, 20), (40, 23), (36, 17), (34, 14)], "ho2")
        c.poly([(40, 20), (43, 23), (43, 29), (41, 30), (39, 24)], "ho2")
        c.poly([(33, 9), (37, 9), (38, 12), (34, 12)], "ink2")
        c.rect(38, 15, 2, 1, "ho1")
        c.px(41, 22, "ink")
        c.rect(38, 30, 6, 1, "gr2")  # a tuft of grass to eat
        c.px(39, 29, "gr3")
        c.px(37, 29, "gr2")
    c.outline("ink")
    assert not c.a[:, : HORSE_LEFT_CLEAR - 1, 3].any(), "the horse must leave the archer clear"
    return c


def horse():
    """Frame 0 standing, 1 grazing with the head down, 2 the head half-way (chewing)."""
    return strip([_horse("up"), _horse("down"), _horse("mid")])


# ---------------------------------------------------------------- scenery


def _tree_base():
    c = Canvas(48, 64)
    c.rect(21, 36, 7, 26, "wd1")
    c.rect(21, 36, 2, 26, "wd2")
    c.rect(26, 36, 2, 26, "wd0")
    c.poly([(18, 63), (21, 56), (28, 56), (31, 63)], "wd1")
    c.line(24, 44, 34, 36, "wd1")  # branch for the bird
    c.line(24, 45, 35, 37, "wd1")
    rnd = random.Random(3)
    blobs = [(24, 16, 14), (13, 24, 10), (35, 24, 10), (24, 28, 11), (16, 12, 8), (32, 12, 8)]
    for x, y, r in blobs:
        c.disc(x, y, r, "gr1")
    for x, y, r in blobs:
        c.disc(x - 2, y - 2, r - 4, "gr2")
    for x, y, r in blobs[:3]:
        c.disc(x - 4, y - 4, r - 8, "gr3")
    for _ in range(40):
        x, y = rnd.randrange(6, 42), rnd.randrange(4, 36)
        if c.opaque(x, y):
            c.px(x, y, "gr0")
    c.outline("ink")
    return c


def tree():
    """Four 48 x 64 frames of a tree with a small bird hopping on the branch."""
    frames = []
    bird = {"b": PAL["rd1"], "w": PAL["rd3"], "k": PAL["ink"], "y": PAL["go2"]}
    poses = [
        (34, 33, ["..bb.", ".bkby", "bbbb.", ".w.w."]),
        (36, 33, ["..bb.", ".bkby", "bbbb.", ".w.w."]),
        (37, 30, ["b..b.", "bbkby", ".bbb.", "....."]),
        (35, 33, ["..bb.", ".bbky", "bbbb.", ".w.w."]),
    ]
    for x, y, art in poses:
        c = _tree_base()
        c.stamp(art, x - 2, y, bird)
        frames.append(c)
    return strip(frames)


def torch():
    """Four 16 x 16 frames of a flame in a wall bracket."""
    frames = []
    flames = [
        [".....3.....", "....323....", "...32223...", "...22122...", "...21012...", "....101....",
         ".....0....."],
        ["....3......", "....33.3...", "...32223...", "...22122...", "...21112...", "....101....",
         ".....0....."],
        ["......3....", "....3.3....", "...3223....", "..322123...", "...21012...", "....111....",
         ".....0....."],
        [".....3.....", ".....3.....", "....3223...", "...32123...", "...21012...", "...2101....",
         ".....0....."],
    ]
    key = {"0": PAL["fi0"], "1": PAL["fi1"], "2": PAL["fi2"], "3": PAL["fi3"]}
    for art in flames:
        c = Canvas(16, 16)
        c.rect(5, 9, 6, 2, "sl1")
        c.rect(5, 9, 6, 1, "sl2")
        c.rect(7, 11, 2, 3, "wd1")
        c.rect(6, 14, 4, 2, "sl0")
        c.outline("ink")
        c.stamp(art, 2, 2, key)
        frames.append(c)
    return strip(frames)


def painting():
    """Eight 48 x 32 frames of the old king's portrait whose eyes close over 0 -> 7."""
    frames = []
    for i in range(8):
        c = Canvas(48, 32)
        c.rect(0, 0, 48, 32, "go1")
        c.rect(1, 1, 46, 1, "go3")
        c.rect(1, 1, 1, 30, "go2")
        c.rect(0, 31, 48, 1, "go0")
        c.rect(47, 0, 1, 32, "go0")
        c.rect(3, 3, 42, 26, "nw1")
        c.rect(3, 3, 42, 26, (52, 40, 70))
        # shoulders and robe
        c.poly([(9, 28), (14, 21), (33, 21), (38, 28)], "rd1")
        c.rect(21, 21, 6, 7, "white")
        # head
        c.rect(18, 9, 12, 12, "sk1")
        c.rect(18, 9, 2, 12, "sk0")
        c.rect(17, 16, 14, 7, "white")  # beard
        c.rect(18, 22, 12, 2, "snow2")
        c.rect(22, 17, 4, 1, "sk0")  # mouth
        # crown
        c.rect(17, 5, 14, 4, "go2")
        for x in (17, 21, 26, 30):
            c.rect(x, 3, 1, 2, "go2")
        c.px(23, 6, "je_r")
        c.px(24, 6, "je_r")
        # eyes: lids come down one step per frame
        lid = i  # 0 open ... 7 shut
        for ex in (20, 26):
            c.rect(ex, 12, 3, 3, "white")
            c.px(ex + 1, 13, "ink")
            c.px(ex + 1 + (1 if i in (1, 2) else 0), 13, "ink")
            rows = min(3, (lid + 1) // 2)
            if lid:
                c.rect(ex, 12, 3, rows, "sk0")
            if lid >= 6:
                c.rect(ex, 14, 3, 1, "ink2")
            c.rect(ex - 1, 11, 5, 1, "snow2")  # brows
        frames.append(c)
    return strip(frames)


def cloud():
    """A soft-edged (but hard-pixelled) cloud, 64 x 24."""
    c = Canvas(64, 24)
    blobs = [(14, 15, 8), (26, 11, 10), (40, 12, 9), (51, 16, 7), (32, 17, 8)]
    for x, y, r in blobs:
        c.disc(x, y, r, "snow2")
    for x, y, r in blobs:
        c.disc(x - 1, y - 2, r - 1, "snow")
    c.rect(6, 20, 52, 3, "snow2")
    return c


def mountains():
    """640 x 480 range made to sit side by side with copies of itself: every wave repeats over the
    width, and the last column repeats the first, so the seam is invisible."""
    w, h = 640, 480
    c = Canvas(w, h)
    period = w - 1

    def ridge(x, waves, base):
        return base + sum(a * math.sin(2 * math.pi * (k * x / period) + p) for k, a, p in waves)

    far = [(1, 34, 0.4), (3, 22, 1.7), (7, 10, 0.3), (13, 4, 2.1)]
    near = [(2, 26, 2.2), (5, 14, 0.9), (11, 6, 1.3), (23, 2.5, 0.5)]
    hills = [(4, 10, 0.0), (9, 5, 0.0)]
    for x_ in range(w):
        x = x_ % period  # the last column is the first one again
        # light from the top-left: slopes rising to the right face it
        top = int(ridge(x, far, 268))
        lit = ridge(x + 1, far, 268) < ridge(x - 1, far, 268)
        for y in range(max(0, top), h):
            depth = y - top
            if depth < 9 - (x % 4):
                c.a[y, x_] = col("snow" if lit else "snow2")
            elif depth < 60 and lit and (x // 2 + depth // 3) % 9:
                c.a[y, x_] = col("mt3")
            else:
                c.a[y, x_] = col("mt2")
        top2 = int(ridge(x, near, 350))
        lit2 = ridge(x + 1, near, 350) < ridge(x - 1, near, 350)
        for y in range(max(0, top2), h):
            depth = y - top2
            if depth < 2:
                c.a[y, x_] = col("mt3")
            elif depth < 40 and lit2 and (x // 2 + depth // 2) % 7:
                c.a[y, x_] = col("mt2")
            else:
                c.a[y, x_] = col("mt1")
        top3 = int(ridge(x, hills, 384))
        for y in range(max(0, top3), h):
            c.a[y, x_] = col("fh2") if y - top3 < 2 else col("fh1")
        for y in range(430, h):
            c.a[y, x_] = col("fh0")
    # a line of dark firs along the foot of the hills, spaced so that it too repeats every period
    rnd = random.Random(17)
    x = 0
    while x < period:
        hgt = rnd.randrange(10, 26)
        for dy in range(hgt):
            half = dy * 4 // 10
            for dx in range(-half, half + 1):
                xx = (x + dx) % period
                c.a[430 - hgt + dy, xx] = col("fh0")
                if xx == 0:
                    c.a[430 - hgt + dy, period] = col("fh0")
        x += rnd.randrange(5, 13)
    return c


# ---------------------------------------------------------------- catalogue-only pieces


def curtain():
    c = Canvas(32, 48)
    c.rect(0, 0, 32, 4, "go1")
    c.rect(0, 0, 32, 1, "go3")
    for x in range(0, 32):
        shade_name = ["rd2", "rd1", "rd1", "rd0"][(x // 2) % 4]
        length = 44 + (x % 5 == 0)
        c.rect(x, 4, 1, length - 4, shade_name)
    c.rect(0, 26, 32, 3, "go2")
    return c


def rack():
    c = Canvas(32, 32)
    c.rect(2, 4, 28, 3, "wd1")
    c.rect(2, 24, 28, 3, "wd1")
    c.rect(2, 4, 28, 1, "wd2")
    c.rect(3, 4, 2, 28, "wd0")
    c.rect(27, 4, 2, 28, "wd0")
    for x in (8, 14, 20):
        c.rect(x, 0, 2, 28, "sl2")  # spears
        c.rect(x, 0, 1, 28, "sl3")
        c.px(x, 0, "sl3")
    c.rect(8, 8, 2, 18, "wd2")
    c.rect(14, 8, 2, 18, "wd2")
    c.rect(20, 8, 2, 18, "wd2")
    c.outline("ink")
    return c


def icon():
    """64 x 64 desktop icon: the gold crown on the archer's green."""
    c = Canvas(64, 64)
    c.disc(31.5, 31.5, 31, "ink")
    c.disc(31.5, 31.5, 29, "hd0")
    c.disc(29.5, 29.5, 26, "hd1")
    c.disc(26.5, 25.5, 16, "hd2")
    crown_ = Canvas(64, 64)
    # band and points
    crown_.poly([(12, 44), (12, 24), (20, 34), (26, 16), (32, 30), (38, 16), (44, 34), (52, 24),
                 (52, 44)], "go2")
    crown_.rect(12, 40, 41, 6, "go1")
    crown_.rect(12, 38, 41, 2, "go3")
    for x, y in ((12, 24), (26, 16), (38, 16), (52, 24)):
        crown_.disc(x, y - 2, 2.6, "go3")
    crown_.disc(32, 27, 2.0, "go3")
    for x, j in ((20, "je_b"), (32, "je_r"), (44, "je_g")):
        crown_.rect(x - 2, 41, 5, 4, j)
        crown_.px(x - 1, 41, "white")
    crown_.line(14, 36, 24, 24, "go3")
    crown_.outline("ink")
    c.blit(crown_, 0, 2)
    c.rect(16, 50, 33, 3, "rd1")  # cushion edge below
    c.rect(16, 50, 33, 1, "rd3")
    return c
