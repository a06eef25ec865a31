#!/usr/bin/env python3
"""Builds the three castle levels, assets/maps/levelN/levelN_map.tmx, from the ascii plans below.

One character per 16 x 16 tile. The plan gives the solid geometry (the "collide" layer), the
places of the map objects, and hints for the decoration that the rules in decorate() spread over
the "back", "mid" and "front" layers.

Solid:         #  stone      M  battlement   =  wooden floor   g  ground (grass on top)
Open:          (space) outdoors     .  inside the castle (a dark wall behind)
Decoration:    w  window (two tiles tall)   p  pillar down to the floor   b  banner (three tall)
               H  ladder inside (a ladder object is made for every run)   h  ladder outdoors
               ~  water (moat or ditch)    s  sign post    f  fence    r  rock    u  bush (two wide)
               X  top of a background wall (a crenellated edge against the sky)
Objects (the character's cell is the object's bottom-left tile unless noted):
               P  player start / horse zone 44 x 32      Y  tree 48 x 64
               E  guard inside, e  guard outdoors (feet on the floor below the cell)
               D  door 32 x 48     T  throne 32 x 48     C  crown 16 x 32
               t  torch (its own cell)   A  painting 48 x 32 (top-left cell)
               K  crank (its own cell, on the wall at its left, under a ceiling)
               B  drawbridge 16 x 96, this cell being its foot; the
                                           flattened bridge covers the six cells ending here.
Every map written is then checked by the game itself (`korvessa --check-map`): the game at
$KORVESSA, or the one built in build/.

Usage: make_maps.py [OUTPUT_ROOT]   (default: the repository root)
"""
import os
import pathlib
import random
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, str(HERE.parent / "art"))

import tiles  # noqa: E402

T = 16
SOLID = set("#M=g")
INSIDE = set(".wpbHEDTCtAX")
OUTSIDE = set(" hePYKB~sfru")

LEVEL1 = [
    "#                                                              #",
    "#                                                              #",
    "#                                                   M M M M M  #",
    "#                                                   #########  #",
    "#                                                   #..w.w..#  #",
    "#                                                   #.......#  #",
    "#                                                   #.......#  #",
    "#                   M M M M M M M M M M M M M M M M #.......#M #",
    "#                   ############################################",
    "#                   ##........................................##",
    "#                   ##......w.........b...........b...w.......##",
    "#                   ....t........t.............t..............##",
    "#                   ..........................................##",
    "#               t   D....................C..T.................##",
    "#               ######====================================H===##",
    "#                   ##............b....................p..H...##",
    "#                   ##........w.............A.............H...##",
    "#                   ##...t......................t.........H...##",
    "#                   ##....................................H...##",
    "#                   ##..............................E.....H...##",
    "#                   ##==================H=====================##",
    "#                   ##....b.............H....p........b.......##",
    "#                   ##......t.......w.t.H.........w.......t...##",
    "#                   ....................H.....................##",
    "#                ## ....................H.....................##",
    "#  P  ff Y  r s  ##rD...........E.......H.....................##",
    "gggggggggggggggggggggggggggggg..gggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggg..gggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggg..gggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
]

LEVEL2 = [
    "#                                                                    #",
    "#                                   M M M M M M M M M M M M M M M M M#",
    "#                                   ##################################",
    "#                                   #...b...........p.......b........#",
    "#                                   #.......w...........w............#",
    "#                                   #..........t.................t...#",
    "#                                   .................................#",
    "#                                   .................................#",
    "#               M                   D.............E..................#",
    "#               ####H#########################################H#######",
    "#               #...H#              ####......................H......#",
    "#               #...H#              ####..b.....A.............H...b..#",
    "#               #w..H#              ####..............w.......H......#",
    "#               #...H#              ####.....t...........t....H......#",
    "#               #...H#              ####......................H......#",
    "#               #...H#              ####......................H......#",
    "#               #...H#              ####...................E..H......#",
    "#               #=H==#              ####====H========================#",
    "#               #.H..#              ####....H.b.................b....#",
    "#               #.H.t#              ####K...H.......t................#",
    "#               #.H..#              ####....H...w.........w..........#",
    "#               #.H..#              ........H........................#",
    "#               #.H..#              ......t.H........................#",
    "#               ..H...              ........H........................#",
    "#               ..H...              ........H........................#",
    "#  P  fY   su   D.H.D.  r Y         ........H..........E......T...C..#",
    "gggggggggggggggggggggggggggggg~~~~~Bgggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggg~~~~~~gggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
]

LEVEL3 = [
    "#                                                                              #",
    "#                             M M M M M M M M M M M M M M M M M M M M M M M M M#",
    "#                             ##################################################",
    "#                             #...b.............b...p...........b..............#",
    "#                             #.......w.................w.............w........#",
    "#                             #................................................#",
    "#                             #...........t.................t.............A....#",
    "#                             .................................................#",
    "#                             .................................................#",
    "#            M                D.............E..................................#",
    "#            ####H################################H#############################",
    "#            #...H#           ####..b........A....H...b.............b..........#",
    "#            #...H#           ####....w...........H.......w....................#",
    "#            #w..H#           ####........t.......H..........t.................#",
    "#            #...H#           ####................H............................#",
    "#            #...H#           ####................H............................#",
    "#            #...H#           ####.............E..H....................T...C...#",
    "#            #...H#           ####==============================..=============#",
    "#            #=H==#           ####........................b....................#",
    "#            #.H..#           ####K.............t.............t...........t....#",
    "#            #.H.t#           ####......w.............w.............w..........#",
    "#            #.H..#           .................................................#",
    "#            #.H..#           ....................p...................p........#",
    "#            ..H...           .................................................#",
    "#            ..H...           .................................................#",
    "#  P  f   es D.H.D.rY         ..............E..................................#",
    "gggggggg  gggggggggggggg~~~~~Bgggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggg  gggggggggggggg~~~~~~gggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggg  gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
]

LEVELS = {
    1: {"plan": LEVEL1, "background": "#5d7fb3", "seed": 101},
    2: {"plan": LEVEL2, "background": "#7d8fc0", "seed": 202},
    3: {"plan": LEVEL3, "background": "#4e7bb5", "seed": 303},
}

# the mountain picture turns into plain foothill colour from this row down (y >= 432)
FOOTHILL_ROW = 27
# the top row of the open ground (y = 416)
GROUND_ROW = 26


class Level:
    def __init__(self, n, design):
        self.n = n
        self.plan = design["plan"]
        self.h = len(self.plan)
        self.w = len(self.plan[0])
        for r, row in enumerate(self.plan):
            if len(row) != self.w:
                raise ValueError(f"level {n}: row {r} is {len(row)} wide, not {self.w}")
            for ch in row:
                if ch not in SOLID | INSIDE | OUTSIDE:
                    raise ValueError(f"level {n}: unknown plan character {ch!r} in row {r}")
        self.design = design
        self.rnd = random.Random(design["seed"])
        self.layers = {k: [[0] * self.w for _ in range(self.h)] for k in
                       ("back", "mid", "front", "collide")}
        self.objects = []

    def at(self, c, r):
        if 0 <= r < self.h and 0 <= c < self.w:
            return self.plan[r][c]
        return "#"

    def solid(self, c, r):
        return self.at(c, r) in SOLID

    def inside(self, c, r):
        """Whether the cell has the castle wall behind it; objects take the look of their row."""
        ch = self.at(c, r)
        if ch in ".XD":
            return True  # a door stands in the castle's wall
        if ch == " " or ch in SOLID:
            return False
        for step in (-1, 1):
            k = c + step
            while 0 <= k < self.w and self.at(k, r) not in SOLID and self.at(k, r) not in ". X":
                k += step
            if 0 <= k < self.w and self.at(k, r) in ". X":
                return self.at(k, r) in ".X"
        return ch in INSIDE

    def dug(self, c, r):
        """Whether an open outdoor cell is a ditch: below the ground's top, with ground a few
        cells away on both sides of its row."""
        if self.at(c, r) != " " or r < GROUND_ROW:
            return False
        for step in (-1, 1):
            k = c + step
            while abs(k - c) <= 4 and self.at(k, r) == " ":
                k += step
            if self.at(k, r) != "g":
                return False
        return True

    def put(self, layer, c, r, name):
        self.layers[layer][r][c] = tiles.TILE[name] + 1

    # ---------------------------------------------------------- layers
    def build(self):
        for r in range(self.h):
            for c in range(self.w):
                self.cell(c, r)
        self.decorate()
        self.spawn_objects()
        self.check()

    def cell(self, c, r):
        ch = self.at(c, r)
        rnd = self.rnd.random()
        if ch in "#g" and not self.solid(c, r - 1) and self.at(c, r - 1) != " " and \
                self.inside(c, r - 1):
            self.put("collide", c, r, "flagstone")  # the castle's floors are stone inside
        elif ch == "#":
            if not self.solid(c, r - 1):
                self.put("collide", c, r, "wall_top")
            else:
                self.put("collide", c, r,
                         "wall_crack" if rnd < 0.06 else "wall_moss" if rnd < 0.1 else "wall")
        elif ch == "M":
            self.put("collide", c, r, "merlon")
        elif ch == "=":
            self.put("collide", c, r, "plank")
        elif ch == "g":
            if not self.solid(c, r - 1):
                self.put("collide", c, r, "grass")
            else:
                self.put("collide", c, r, "earth_stones" if rnd < 0.12 else "earth")
        elif ch == "X":
            self.put("back", c, r, "bcrenel")
        elif self.inside(c, r):
            if self.solid(c, r - 1):
                self.put("back", c, r, "bshadow")
            else:
                self.put("back", c, r, "bwall2" if rnd < 0.15 else "bwall")
        elif ch in ("~", "B") or self.dug(c, r):
            self.put("back", c, r, "bdirt")
        elif r >= FOOTHILL_ROW:
            self.put("back", c, r, "foothill")

    def decorate(self):
        for r in range(self.h):
            for c in range(self.w):
                ch = self.at(c, r)
                if ch == "w":
                    self.put("back", c, r, "win_top")
                    self.put("back", c, r + 1, "win_bot")
                elif ch == "p":
                    self.put("back", c, r, "pillar_top")
                    rr = r + 1
                    while not self.solid(c, rr + 1):
                        self.put("back", c, rr, "pillar")
                        rr += 1
                    self.put("back", c, rr, "pillar_base")
                elif ch == "b":
                    self.put("mid", c, r, "banner_top")
                    self.put("mid", c, r + 1, "banner_mid")
                    self.put("mid", c, r + 2, "banner_bot")
                elif ch in "Hh":
                    self.put("mid", c, r, "ladder")
                elif ch == "K":
                    # the crank's iron arm on the wall at its left, and its chain running up
                    # to the ceiling and on through the gatehouse to the bridge
                    self.put("mid", c, r, "bracket")
                    rr = r - 1
                    while rr >= 0 and not self.solid(c, rr):
                        self.put("mid", c, rr, "chain")
                        rr -= 1
                elif ch in "~B":
                    top = self.at(c, r - 1) not in "~B"
                    self.put("mid", c, r, "water_top" if top and r > 0 and self.at(c, r + 1) in "~B"
                             else "water" if not top else "water_top")
                elif ch == "s":
                    self.put("front", c, r, "sign")
                elif ch == "f":
                    self.put("front", c, r, "fence")
                elif ch == "r":
                    self.put("front", c, r, "rock")
                elif ch == "u":
                    self.put("front", c, r, "bush_l")
                    self.put("front", c + 1, r, "bush_r")
                elif ch in INSIDE and self.solid(c, r - 1) and self.solid(c - 1, r):
                    if self.rnd.random() < 0.5:
                        self.put("mid", c, r, "cobweb")
        # furniture along the castle's floors, and a carpet before each throne
        thrones = [(c, r) for r in range(self.h) for c in range(self.w) if self.at(c, r) == "T"]
        for r in range(1, self.h - 1):
            for c in range(1, self.w - 1):
                if self.at(c, r) != "." or not self.solid(c, r + 1):
                    continue
                if any(tr == r and tc - 4 <= c <= tc + 6 for tc, tr in thrones):
                    self.put("front", c, r, "carpet")
                    continue
                roll = self.rnd.random()
                if roll < 0.03 and self.at(c - 1, r) == "." and self.at(c + 1, r) == ".":
                    self.put("mid", c, r, "barrel")
                elif roll < 0.05 and self.at(c, r - 2) == "." and not self.layers["mid"][r - 2][c]:
                    self.put("mid", c, r - 2, "shelf")
                elif roll < 0.07 and self.at(c, r - 2) == "." and not self.layers["mid"][r - 2][c]:
                    self.put("mid", c, r - 2, "shield")
        # a few details in the open sky, well above the mountains' peaks
        for r in range(1, 9):
            for c in range(1, self.w - 1):
                if self.at(c, r) != " ":
                    continue
                roll = self.rnd.random()
                if roll < 0.008:
                    self.put("back", c, r, "bird")
                elif roll < 0.03:
                    self.put("back", c, r, "wisp")
        # grass tufts and flowers on open ground, away from the horse
        starts = [(c, r) for r in range(self.h) for c in range(self.w) if self.at(c, r) == "P"]
        for r in range(1, self.h):
            for c in range(self.w):
                if self.at(c, r) == "g" and self.at(c, r - 1) in " Ye":
                    if any(abs(c - pc - 1) <= 2 for pc, _ in starts):
                        continue
                    roll = self.rnd.random()
                    if roll < 0.18:
                        self.put("front", c, r - 1, "tuft")
                    elif roll < 0.30:
                        self.put("front", c, r - 1, "tuft2")
                    elif roll < 0.36:
                        self.put("front", c, r - 1, "flowers")

    # ---------------------------------------------------------- objects
    def add(self, kind, x, y, w, h):
        self.objects.append((kind, int(x), int(y), int(w), int(h)))

    def spawn_objects(self):
        found = {}
        for r in range(self.h):
            for c in range(self.w):
                found.setdefault(self.at(c, r), []).append((c, r))
        x = lambda c: c * T  # noqa: E731
        foot = lambda r: (r + 1) * T  # noqa: E731  (the top of the floor under the cell)
        # scenery first so that the figures are drawn over it
        for c, r in found.get("Y", []):
            self.add("tree", x(c), foot(r) - 64, 48, 64)
        for c, r in found.get("A", []):
            self.add("painting", x(c), r * T, 48, 32)
        for c, r in found.get("t", []):
            self.add("torch", x(c), r * T, 16, 16)
        for c, r in found.get("T", []):
            self.add("throne", x(c), foot(r) - 48, 32, 48)
        for c, r in found.get("C", []):
            self.add("crown", x(c), foot(r) - 32, 16, 32)
        for c, r in found.get("D", []):
            self.add("door", x(c), foot(r) - 48, 32, 48)
        for c, r in found.get("K", []):
            self.add("crank", x(c), r * T, 16, 16)
        for c, r in found.get("B", []):
            self.add("drawBridge", x(c), foot(r) - 96, 16, 96)
        for c, top, bottom in self.ladder_runs():
            # from a pixel above the floor it leads to (the run's first cell is the hole in
            # that floor; the archer's Player::TOP_LIP) down to the floor under its last cell:
            # at the top his feet are level with the floor, he touches the ladder standing
            # beside the shaft, and a step to either side puts him on the floor
            y = top * T - 1
            self.add("ladder", x(c), y, 16, foot(bottom) - y)
        for c, r in found.get("E", []) + found.get("e", []):
            # the guard is put 40 px above its object: y = floor + 10 lands its feet on the floor
            self.add("enemy", x(c) + 1, foot(r) + 10, 14, 30)
        for c, r in found.get("P", []):
            self.add("player", x(c), foot(r) - 32, 44, 32)

    def ladder_runs(self):
        runs = []
        for c in range(self.w):
            r = 0
            while r < self.h:
                if self.at(c, r) in "Hh":
                    top = r
                    while self.at(c, r + 1) in "Hh":
                        r += 1
                    runs.append((c, top, r))
                r += 1
        return runs

    def check(self):
        """The level design's own rules (floors, the moat, closed sides); a broken plan stops the
        build with a clear message. The game's map rules are the game's checker's (check_map)."""
        need = lambda ok, what: ok or fail(f"level {self.n}: {what}")  # noqa: E731
        for kind, ox, oy, ow, oh in self.objects:
            if kind in ("player", "crown", "door", "throne", "tree", "drawBridge"):
                c0, c1 = ox // T, (ox + ow - 1) // T
                floor = (oy + oh) // T
                need(any(self.solid(c, floor) for c in range(c0, c1 + 1)) or kind == "drawBridge",
                     f"{kind} at ({ox}, {oy}) does not stand on a floor")
            if kind == "enemy":
                need(self.solid(ox // T, (oy - 10) // T), f"guard at ({ox}, {oy}) has no floor")
            if kind == "crank":
                col, row = ox // T, oy // T
                need(self.solid(col - 1, row), "the crank needs a wall at its left to hang on")
                need(any(self.solid(col, r) for r in range(row)),
                     "the crank's chain needs a ceiling above the crank")
            if kind == "ladder":
                col, row = ox // T, (oy + 1) // T
                need(self.solid(col - 1, row) and self.solid(col + 1, row),
                     f"the ladder at ({ox}, {oy}) must end in a floor with a tile each side")
                need(not self.solid(col, row - 1) and not self.solid(col, row - 2) and
                     not self.solid(col - 1, row - 1) and not self.solid(col + 1, row - 1),
                     f"the ladder at ({ox}, {oy}) needs room above its top")
            if kind == "drawBridge":
                col, row = ox // T, (oy + 80) // T
                need(self.solid(col - 6, row), "the moat needs a left bank at the bridge's x - 80")
                need(not any(self.solid(c, row) for c in range(col - 5, col + 1)),
                     "the moat must be open for the six tiles the bridge covers")
                need(self.solid(col + 1, row), "the moat needs a right bank beside the bridge")
        for c in range(self.w):
            need(self.solid(c, self.h - 1), "the bottom row must be solid")
        for r in range(self.h):
            need(self.solid(0, r) and self.solid(self.w - 1, r), "the side columns must be solid")

    # ---------------------------------------------------------- output
    def tmx(self):
        n = self.n
        lines = [
            '<?xml version="1.0" encoding="UTF-8"?>',
            f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" '
            f'renderorder="right-down" width="{self.w}" height="{self.h}" tilewidth="{T}" '
            f'tileheight="{T}" infinite="0" backgroundcolor="{self.design["background"]}" '
            f'nextlayerid="6" nextobjectid="{len(self.objects) + 1}">',
            f' <tileset firstgid="1" name="level{n}_tiles" tilewidth="{T}" tileheight="{T}" '
            f'tilecount="{tiles.COLUMNS * tiles.ROWS}" columns="{tiles.COLUMNS}">',
            f'  <image source="level{n}_tiles.png" width="{tiles.COLUMNS * T}" '
            f'height="{tiles.ROWS * T}"/>',
            " </tileset>",
        ]
        for i, name in enumerate(("back", "mid", "front", "collide"), start=1):
            rows = self.layers[name]
            lines.append(f' <layer id="{i}" name="{name}" width="{self.w}" height="{self.h}">')
            lines.append('  <data encoding="csv">')
            body = ",\n".join(",".join(str(v) for v in row) for row in rows)
            lines.append(body)
            lines.append("</data>")
            lines.append(" </layer>")
        lines.append(' <objectgroup id="5" name="objects">')
        for i, (kind, ox, oy, ow, oh) in enumerate(self.objects, start=1):
            lines.append(f'  <object id="{i}" type="{kind}" x="{ox}" y="{oy}" width="{ow}" '
                         f'height="{oh}"/>')
        lines.append(" </objectgroup>")
        lines.append("</map>")
        return "\n".join(lines) + "\n"


def fail(message):
    raise SystemExit(f"make_maps: {message}")


def game_checker():
    """The game whose map checker judges the maps: $KORVESSA, or the one built in build/."""
    game = os.environ.get("KORVESSA") or str(HERE.parent.parent / "build" / "korvessa")
    if not os.access(game, os.X_OK):
        fail(f"{game}: the game is needed to check the maps; build it (make build) or set KORVESSA")
    return game


def check_map(game, path):
    """Runs `korvessa --check-map` on a written map; anything but a clean map stops the build."""
    result = subprocess.run([game, "--check-map", str(path)], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"the game rejects {path}:\n{result.stdout}{result.stderr}".rstrip())


USAGE = "usage: make_maps.py [OUTPUT_ROOT]  (default: the repository; files go under OUTPUT_ROOT/...)"


def main(argv):
    if len(argv) > 2 or (len(argv) == 2 and argv[1].startswith("-")):
        # Only an output folder is accepted; an option-like word is not taken for a folder name.
        print(USAGE, file=sys.stderr if argv[1] not in ("-h", "--help") else sys.stdout)
        return 0 if argv[1] in ("-h", "--help") else 2
    root = pathlib.Path(argv[1]) if len(argv) > 1 else HERE.parent.parent
    game = game_checker()
    for n in sorted(LEVELS):
        level = Level(n, LEVELS[n])
        level.build()
        out = root / "assets" / "maps" / f"level{n}" / f"level{n}_map.tmx"
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_bytes(level.tmx().encode("utf-8"))
        check_map(game, out)
        print(f"make_maps: {out.relative_to(root)} ({level.w} x {level.h}, "
              f"{len(level.objects)} objects)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
