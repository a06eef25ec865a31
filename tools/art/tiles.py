"""The 16 x 16 tile sheets of the three levels.

Each sheet is 16 tiles across and 4 down. The same tile sits at the same place in every sheet (the
map generator names tiles through TILE below); only the stone's tint changes from level to level.
Solid tiles are bright; the background tiles are much darker so that the collision layer reads as
solid at a glance.
"""
import random

from pix import PAL, Canvas, col, shade

COLUMNS = 16
ROWS = 4
SIZE = 16

# name -> frame index in the sheet (a map's tile value is index + 1)
NAMES = [
    # solid (row 0)
    "wall", "wall_top", "merlon", "plank", "grass", "earth", "earth_stones", "cobble",
    "wall_moss", "wall_crack", "lintel", "crate", "roof", "grate", "wall_dark_top", "flagstone",
    # background (row 1)
    "bwall", "bwall2", "win_top", "win_bot", "pillar", "pillar_top", "pillar_base", "bshadow",
    "arch_l", "arch_r", "bdirt", "foothill", "bwood", "bcrenel", "lit_top", "lit_bot",
    # middle decoration (row 2)
    "banner_top", "banner_mid", "banner_bot", "chain", "water_top", "water", "ladder", "beam",
    "beam_h", "shield", "cobweb", "vine", "shelf", "barrel", "bracket", "moat_wall",
    # front decoration (row 3)
    "tuft", "flowers", "bush_l", "bush_r", "fence", "rock", "moss_hang", "sign",
    "tuft2", "rubble", "carpet", "hay", "ivy", "star", "bird", "wisp",
]
TILE = {n: i for i, n in enumerate(NAMES)}
assert len(NAMES) == COLUMNS * ROWS

# per level: stone tint (solid), background tint, banner colour
LEVEL_STYLE = {
    1: {"stone": (1.10, 1.04, 0.92), "back": (1.05, 1.0, 0.92), "banner": "rd1", "seed": 11},
    2: {"stone": (1.0, 1.0, 1.0), "back": (1.0, 1.0, 1.0), "banner": "hd1", "seed": 22},
    3: {"stone": (0.92, 0.95, 1.08), "back": (0.9, 0.92, 1.06), "banner": "rd1", "seed": 33},
}


def _tint(c, t):
    r, g, b, a = col(c)
    return (min(255, int(r * t[0])), min(255, int(g * t[1])), min(255, int(b * t[2])), a)


class _Sheet:
    def __init__(self, level):
        st = LEVEL_STYLE[level]
        self.level = level
        self.s = [_tint(PAL[k], st["stone"]) for k in ("st0", "st1", "st2", "st3", "st4")]
        self.b = [_tint(PAL[k], st["back"]) for k in ("bk0", "bk1", "bk2", "bk3")]
        self.banner = st["banner"]
        self.rnd = random.Random(st["seed"])
        self.c = Canvas(COLUMNS * SIZE, ROWS * SIZE)

    def tile(self, name):
        i = TILE[name]
        t = Canvas(SIZE, SIZE)
        getattr(self, "t_" + name, self.t_blank)(t)
        self.c.blit(t, (i % COLUMNS) * SIZE, (i // COLUMNS) * SIZE)

    # ---- helpers
    def bricks(self, t, pal, light=True, seed_shift=0):
        """Bricks 8 x 4 in offset courses with a lit top-left edge per brick."""
        mortar, base, hi = pal[0], pal[1], pal[2]
        t.rect(0, 0, 16, 16, mortar)
        for row in range(4):
            off = 4 if row % 2 else 0
            for k in range(-1, 3):
                x0 = k * 8 + off
                f = 0.9 + self.rnd.random() * 0.2
                t.rect(x0 + 1, row * 4 + 1, 7, 3, shade(base, f))
                if light:
                    t.rect(x0 + 1, row * 4 + 1, 7, 1, shade(hi, f))
                    t.px(x0 + 1, row * 4 + 2, shade(hi, f))

    def t_blank(self, t):
        pass

    # ---- solid
    def t_wall(self, t):
        self.bricks(t, [self.s[0], self.s[1], self.s[2]])

    def t_wall_top(self, t):
        self.bricks(t, [self.s[0], self.s[1], self.s[2]])
        t.rect(0, 0, 16, 3, self.s[3])
        t.rect(0, 0, 16, 1, self.s[4])
        t.rect(0, 3, 16, 1, self.s[0])

    def t_wall_dark_top(self, t):
        self.t_wall_top(t)
        t.rect(0, 12, 16, 4, self.s[0])

    def t_merlon(self, t):
        self.bricks(t, [self.s[0], self.s[1], self.s[2]])
        t.rect(0, 0, 16, 3, self.s[3])
        t.rect(0, 0, 16, 1, self.s[4])
        t.rect(0, 0, 1, 16, self.s[3])
        t.rect(15, 0, 1, 16, self.s[0])

    def t_wall_moss(self, t):
        self.t_wall(t)
        for _ in range(14):
            x, y = self.rnd.randrange(16), self.rnd.randrange(6)
            t.px(x, y + (x % 3), PAL["gr1"])

    def t_wall_crack(self, t):
        self.t_wall(t)
        t.line(4, 0, 7, 6, self.s[0])
        t.line(7, 6, 6, 11, self.s[0])
        t.line(6, 11, 10, 15, self.s[0])

    def t_lintel(self, t):
        t.rect(0, 0, 16, 16, self.s[1])
        t.rect(0, 0, 16, 2, self.s[3])
        t.rect(0, 14, 16, 2, self.s[0])
        t.rect(5, 0, 6, 16, self.s[2])
        t.rect(5, 0, 1, 16, self.s[0])
        t.rect(10, 0, 1, 16, self.s[0])

    def t_flagstone(self, t):
        """The castle's inside floor: worn flagstones on a course of stone."""
        t.rect(0, 0, 16, 16, self.s[0])
        for x0, w in ((0, 7), (8, 8)):
            t.rect(x0, 1, w - 1, 5, self.s[2])
            t.rect(x0, 1, w - 1, 1, self.s[3])
        t.rect(0, 0, 16, 1, self.s[4])
        t.px(3, 3, self.s[1])
        t.px(12, 4, self.s[1])
        self.bricks_below(t, 7)

    def bricks_below(self, t, top):
        """Offset courses of plain stone from row `top` down (the floor's foundation)."""
        for row, y in enumerate(range(top, 16, 4)):
            off = 4 if row % 2 else 0
            for k in range(-1, 3):
                x0 = k * 8 + off
                t.rect(x0 + 1, y + 1, 7, min(3, 15 - y), shade(self.s[1], 0.85))

    def t_plank(self, t):
        t.rect(0, 0, 16, 16, PAL["wd1"])
        for y in (0, 8):
            t.rect(0, y, 16, 1, PAL["wd3"])
            t.rect(0, y + 7, 16, 1, PAL["wd0"])
        for x, y in ((5, 1), (12, 9)):
            t.rect(x, y, 1, 6, PAL["wd0"])
        t.px(2, 3, PAL["wd0"])
        t.px(9, 12, PAL["wd0"])

    def t_grass(self, t):
        self.t_earth(t)
        t.rect(0, 0, 16, 4, PAL["gr2"])
        t.rect(0, 0, 16, 1, PAL["gr3"])
        for x in range(16):
            t.rect(x, 4, 1, 1 + (x * 7 % 3), PAL["gr1"])

    def t_earth(self, t):
        t.rect(0, 0, 16, 16, PAL["ea1"])
        for _ in range(10):
            t.px(self.rnd.randrange(16), self.rnd.randrange(16), PAL["ea0"])
        for _ in range(6):
            t.px(self.rnd.randrange(16), self.rnd.randrange(16), PAL["ea2"])

    def t_earth_stones(self, t):
        self.t_earth(t)
        for x, y in ((3, 4), (10, 9), (6, 13)):
            t.rect(x, y, 3, 2, self.s[1])
            t.px(x, y, self.s[3])

    def t_cobble(self, t):
        t.rect(0, 0, 16, 16, self.s[0])
        for (x, y, w, h) in ((0, 1, 5, 4), (6, 0, 5, 4), (12, 1, 4, 4), (2, 6, 6, 4),
                             (9, 5, 6, 4), (0, 11, 4, 4), (5, 11, 6, 5), (12, 10, 4, 5)):
            t.rect(x, y, w, h, self.s[2])
            t.rect(x, y, w, 1, self.s[3])
        t.rect(0, 0, 16, 1, self.s[4])

    def t_crate(self, t):
        t.rect(0, 0, 16, 16, PAL["wd1"])
        t.frame_rect(0, 0, 16, 16, PAL["wd0"])
        t.rect(1, 1, 14, 1, PAL["wd3"])
        t.line(1, 14, 14, 1, PAL["wd2"])
        t.line(2, 14, 14, 2, PAL["wd0"])

    def t_roof(self, t):
        t.rect(0, 0, 16, 16, PAL["rd0"])
        for y in range(0, 16, 4):
            off = 2 if (y // 4) % 2 else 0
            for x in range(-off, 16, 4):
                t.rect(x, y, 3, 3, PAL["rd1"])
                t.px(x, y, PAL["rd2"])

    def t_grate(self, t):
        for x in range(1, 16, 5):
            t.rect(x, 0, 2, 16, PAL["sl1"])
            t.rect(x, 0, 1, 16, PAL["sl2"])
        for y in (3, 11):
            t.rect(0, y, 16, 2, PAL["sl1"])
            t.rect(0, y, 16, 1, PAL["sl2"])

    # ---- background
    def t_bwall(self, t):
        self.bricks(t, [self.b[0], self.b[1], self.b[2]])

    def t_bwall2(self, t):
        self.bricks(t, [self.b[0], self.b[1], self.b[2]])
        t.rect(3, 5, 3, 3, self.b[0])
        t.px(12, 10, self.b[3])

    def _window(self, t, top, lit):
        self.t_bwall(t)
        glass = [PAL["nw2"], (250, 230, 160)] if lit else [PAL["sky2"], PAL["sky"]]
        if top:
            t.rect(4, 4, 8, 12, glass[1])
            t.rect(5, 3, 6, 1, glass[1])
            t.rect(6, 2, 4, 1, glass[1])
            t.rect(5, 4, 2, 6, glass[0])
            t.frame_rect(3, 2, 10, 14, self.b[3])
            t.rect(4, 1, 8, 1, self.b[3])
            t.rect(7, 2, 2, 14, self.b[0])
        else:
            t.rect(4, 0, 8, 11, glass[1])
            t.rect(4, 0, 1, 11, self.b[3])
            t.rect(11, 0, 1, 11, self.b[3])
            t.rect(7, 0, 2, 11, self.b[0])
            t.rect(4, 5, 8, 1, self.b[0])
            t.rect(2, 11, 12, 3, self.b[3])
            t.rect(2, 11, 12, 1, shade(self.b[3], 1.3))

    def t_win_top(self, t):
        self._window(t, True, False)

    def t_win_bot(self, t):
        self._window(t, False, False)

    def t_lit_top(self, t):
        self._window(t, True, True)

    def t_lit_bot(self, t):
        self._window(t, False, True)

    def t_pillar(self, t):
        self.t_bwall(t)
        t.rect(3, 0, 10, 16, self.b[2])
        t.rect(3, 0, 2, 16, self.b[3])
        t.rect(11, 0, 2, 16, self.b[1])
        t.rect(8, 0, 1, 16, self.b[1])

    def t_pillar_top(self, t):
        self.t_pillar(t)
        t.rect(1, 0, 14, 4, self.b[3])
        t.rect(1, 4, 14, 1, self.b[0])

    def t_pillar_base(self, t):
        self.t_pillar(t)
        t.rect(1, 11, 14, 5, self.b[3])
        t.rect(1, 11, 14, 1, shade(self.b[3], 1.3))

    def t_bshadow(self, t):
        self.bricks(t, [self.b[0], shade(self.b[1], 0.75), shade(self.b[2], 0.7)], light=False)

    def t_arch_l(self, t):
        self.t_bwall(t)
        t.poly([(16, 4), (8, 6), (3, 11), (1, 16), (16, 16)], self.b[0])
        t.line(1, 15, 3, 10, self.b[3])
        t.line(3, 10, 8, 5, self.b[3])
        t.line(8, 5, 15, 3, self.b[3])

    def t_arch_r(self, t):
        self.t_bwall(t)
        t.poly([(0, 4), (8, 6), (13, 11), (15, 16), (0, 16)], self.b[0])
        t.line(0, 3, 8, 5, self.b[3])
        t.line(8, 5, 13, 10, self.b[3])
        t.line(13, 10, 14, 15, self.b[3])

    def t_bdirt(self, t):
        t.rect(0, 0, 16, 16, shade(PAL["ea0"], 0.8))
        for _ in range(8):
            t.px(self.rnd.randrange(16), self.rnd.randrange(16), shade(PAL["ea1"], 0.7))

    def t_foothill(self, t):
        t.rect(0, 0, 16, 16, PAL["fh0"])

    def t_bwood(self, t):
        t.rect(0, 0, 16, 16, shade(PAL["wd0"], 0.8))
        for x in range(0, 16, 4):
            t.rect(x, 0, 1, 16, shade(PAL["wd0"], 0.55))
            t.rect(x + 1, 0, 1, 16, shade(PAL["wd1"], 0.7))

    def t_bcrenel(self, t):
        self.t_bwall(t)
        t.rect(0, 0, 16, 2, self.b[3])
        t.rect(4, 0, 8, 6, (0, 0, 0, 0))
        t.rect(3, 0, 1, 6, self.b[3])

    # ---- middle decoration
    def _banner(self, t, part):
        b0, b1, b2 = (shade(PAL[self.banner], 0.7), PAL[self.banner],
                      shade(PAL[self.banner], 1.35))
        if part == "top":
            t.rect(1, 1, 14, 2, PAL["wd2"])
            t.rect(1, 1, 14, 1, PAL["wd3"])
            t.rect(3, 3, 10, 13, b1)
            t.rect(3, 3, 2, 13, b2)
            t.rect(12, 3, 1, 13, b0)
        elif part == "mid":
            t.rect(3, 0, 10, 16, b1)
            t.rect(3, 0, 2, 16, b2)
            t.rect(12, 0, 1, 16, b0)
            t.rect(7, 3, 2, 9, PAL["go2"])
            t.rect(5, 6, 6, 2, PAL["go2"])
        else:
            t.poly([(3, 0), (12, 0), (12, 12), (8, 8), (3, 12)], b1)
            t.rect(3, 0, 2, 11, b2)
            t.rect(12, 0, 1, 12, b0)

    def t_banner_top(self, t):
        self._banner(t, "top")

    def t_banner_mid(self, t):
        self._banner(t, "mid")

    def t_banner_bot(self, t):
        self._banner(t, "bot")

    def t_chain(self, t):
        """The crank's chain, running up from the top of its wheel."""
        for y in range(0, 16, 4):
            t.frame_rect(6, y, 3, 4, PAL["sl1"])
            t.px(6, y, PAL["sl2"])

    def t_bracket(self, t):
        """The iron arm that holds the crank out from the wall on its left: a plate bolted to the
        wall, an arm under the wheel's mount and a strut; the chain leaves the wheel's top."""
        t.rect(0, 5, 2, 11, shade(PAL["sl1"], 0.7))  # the plate
        t.px(0, 6, PAL["sl2"])
        t.px(0, 14, PAL["sl2"])
        t.rect(2, 13, 5, 2, PAL["sl1"])  # the arm
        t.rect(2, 13, 5, 1, PAL["sl2"])
        t.line(2, 7, 6, 12, PAL["sl1"])  # the strut
        t.frame_rect(6, 0, 3, 2, PAL["sl1"])

    def t_water_top(self, t):
        t.rect(0, 4, 16, 12, PAL["wa1"])
        t.rect(0, 4, 16, 1, PAL["wa3"])
        for x in (2, 9):
            t.rect(x, 5, 3, 1, PAL["wa2"])
        t.rect(0, 10, 16, 6, PAL["wa0"])

    def t_water(self, t):
        t.rect(0, 0, 16, 16, PAL["wa0"])
        t.rect(4, 5, 3, 1, PAL["wa1"])
        t.rect(11, 11, 3, 1, PAL["wa1"])

    def t_ladder(self, t):
        t.rect(2, 0, 2, 16, PAL["wd1"])
        t.rect(12, 0, 2, 16, PAL["wd1"])
        t.rect(2, 0, 1, 16, PAL["wd2"])
        t.rect(12, 0, 1, 16, PAL["wd2"])
        for y in (2, 7, 12):
            t.rect(4, y, 8, 2, PAL["wd2"])
            t.rect(4, y + 1, 8, 1, PAL["wd0"])

    def t_beam(self, t):
        t.rect(4, 0, 8, 16, PAL["wd0"])
        t.rect(5, 0, 2, 16, PAL["wd1"])

    def t_beam_h(self, t):
        t.rect(0, 4, 16, 7, PAL["wd0"])
        t.rect(0, 5, 16, 2, PAL["wd1"])

    def t_shield(self, t):
        t.poly([(3, 2), (12, 2), (12, 9), (8, 14), (3, 9)], PAL["sl1"])
        t.poly([(4, 3), (11, 3), (11, 9), (8, 12), (4, 9)], PAL[self.banner])
        t.rect(7, 4, 2, 7, PAL["go2"])
        t.rect(2, 1, 12, 1, PAL["sl2"])

    def t_cobweb(self, t):
        for k in range(0, 12, 3):
            t.line(0, k, k, 0, (200, 200, 210, 140))
        t.line(0, 0, 10, 10, (200, 200, 210, 140))

    def t_vine(self, t):
        for y in range(16):
            t.px(7 + (y // 4) % 2, y, PAL["gr1"])
            if y % 4 == 1:
                t.rect(8, y, 3, 2, PAL["gr2"])
            if y % 4 == 3:
                t.rect(4, y, 3, 2, PAL["gr2"])

    def t_shelf(self, t):
        t.rect(0, 10, 16, 3, PAL["wd1"])
        t.rect(0, 10, 16, 1, PAL["wd3"])
        t.rect(2, 4, 4, 6, PAL["go1"])
        t.rect(9, 6, 3, 4, PAL["sl2"])
        t.rect(13, 5, 2, 5, PAL["rd1"])

    def t_barrel(self, t):
        t.rect(3, 2, 10, 14, PAL["wd1"])
        t.rect(2, 4, 12, 10, PAL["wd1"])
        t.rect(4, 2, 2, 14, PAL["wd2"])
        for y in (4, 12):
            t.rect(2, y, 12, 1, PAL["sl1"])

    def t_moat_wall(self, t):
        self.bricks(t, [shade(self.s[0], 0.8), shade(self.s[1], 0.7), shade(self.s[2], 0.7)])
        for y in range(8, 16, 3):
            t.rect(0, y, 16, 1, shade(PAL["gr0"], 0.8))

    # ---- front decoration (drawn in front of the figures, so kept small)
    def t_tuft(self, t):
        for x, h in ((3, 3), (4, 5), (5, 2), (10, 4), (11, 6), (12, 3)):
            t.rect(x, 16 - h, 1, h, PAL["gr2"])
            t.px(x, 16 - h, PAL["gr3"])

    def t_tuft2(self, t):
        for x, h in ((1, 2), (2, 4), (7, 3), (8, 5), (13, 2), (14, 4)):
            t.rect(x, 16 - h, 1, h, PAL["gr1"])
            t.px(x, 16 - h, PAL["gr3"])

    def t_flowers(self, t):
        self.t_tuft2(t)
        for x, y, c in ((3, 11, "go2"), (9, 12, "rd2"), (13, 10, "white")):
            t.px(x, y, PAL[c])
            t.px(x - 1, y + 1, PAL["gr2"])
            t.px(x + 1, y + 1, PAL["gr2"])

    def _bush(self, t, dx):
        """Half of a two-tile bush; dx shifts the same shape left for the right half."""
        for cx, cy, r, c in ((10, 11, 6, "gr0"), (18, 9, 7, "gr0"), (26, 11, 6, "gr0"),
                             (10, 10, 5, "gr1"), (18, 8, 6, "gr1"), (26, 10, 5, "gr1"),
                             (9, 9, 3, "gr2"), (16, 6, 3, "gr2"), (24, 8, 2, "gr2")):
            t.disc(cx - dx, cy, r, PAL[c])
        t.rect(0, 15, 16, 1, (0, 0, 0, 0))
        for x, y in ((8, 7), (15, 5), (22, 9), (12, 12)):
            t.px(x - dx, y, PAL["gr3"])
        t.px(13 - dx, 9, PAL["rd2"])
        t.px(20 - dx, 12, PAL["rd2"])

    def t_bush_l(self, t):
        self._bush(t, 0)

    def t_bush_r(self, t):
        self._bush(t, 16)

    def t_fence(self, t):
        for x in (1, 8):
            t.rect(x, 4, 3, 12, PAL["wd1"])
            t.rect(x, 4, 1, 12, PAL["wd2"])
            t.px(x + 1, 3, PAL["wd1"])
        t.rect(0, 7, 16, 2, PAL["wd1"])
        t.rect(0, 7, 16, 1, PAL["wd2"])

    def t_rock(self, t):
        t.poly([(2, 16), (4, 10), (9, 8), (13, 11), (14, 16)], self.s[1])
        t.poly([(4, 11), (8, 9), (9, 11), (5, 13)], self.s[3])

    def t_moss_hang(self, t):
        for x in range(0, 16, 2):
            t.rect(x, 0, 1, 2 + (x * 5) % 5, PAL["gr1"])

    def t_sign(self, t):
        t.rect(7, 6, 2, 10, PAL["wd1"])
        t.poly([(1, 2), (12, 2), (15, 5), (12, 8), (1, 8)], PAL["wd2"])
        t.rect(2, 3, 9, 1, PAL["wd3"])
        t.rect(4, 5, 6, 1, PAL["wd0"])

    def t_rubble(self, t):
        for x, y, w in ((2, 13, 4), (7, 12, 5), (12, 14, 3)):
            t.rect(x, y, w, 16 - y, self.s[1])
            t.rect(x, y, w, 1, self.s[3])

    def t_carpet(self, t):
        t.rect(0, 13, 16, 3, PAL["rd1"])
        t.rect(0, 13, 16, 1, PAL["go2"])

    def t_hay(self, t):
        t.poly([(1, 16), (4, 9), (12, 8), (15, 16)], PAL["go1"])
        for x in range(3, 14, 3):
            t.line(x, 15, x + 1, 10, PAL["go2"])

    # sky details, laid on the back layer high above the mountains
    def t_star(self, t):
        t.px(5, 4, PAL["white"])
        t.px(12, 11, PAL["snow2"])
        t.px(11, 11, (150, 160, 200))
        t.px(2, 13, (150, 160, 200))

    def t_bird(self, t):
        for x, y in ((4, 6), (5, 7), (6, 7), (7, 6), (8, 7), (9, 7), (10, 6)):
            t.px(x, y, PAL["ink2"])

    def t_wisp(self, t):
        t.rect(1, 8, 11, 1, (230, 236, 246, 150))
        t.rect(4, 7, 9, 1, (230, 236, 246, 110))
        t.rect(8, 9, 8, 1, (230, 236, 246, 90))

    def t_ivy(self, t):
        for x, y in ((2, 1), (6, 4), (3, 8), (9, 2), (12, 6), (10, 11), (5, 13)):
            t.rect(x, y, 2, 2, PAL["gr1"])
            t.px(x, y, PAL["gr2"])


def sheet(level):
    s = _Sheet(level)
    for name in NAMES:
        s.tile(name)
    return s.c
