#!/usr/bin/python3
"""Writes the recorded runs in tests/runs/ by playing each level headless, step by step.

Every step ("walk right until x >= 560", "hold the bow for 70 frames", "wait until the guard is
out") is decided from the trace of the game so far, so the events land on the frames where the
archer really is. The game is deterministic for a given seed, so the finished script replays the
same way. Usage: make_runs.py BUILD_DIR [NAME...]   (names: level1_win level2_win level3_win
level1_death; default all). Routes: tools/maps/ROUTES.md.
"""

import json
import math
import os
import subprocess
import sys
import tempfile

SEED = 1
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FULL_CHARGE_FRAMES = 66  # a little over the bow's one-second charge


class Run:
    def __init__(self, game, level, title):
        self.game = game
        self.level = level
        self.title = title
        self.events = []  # (frame, text, comment)
        self.cursor = 1  # the next frame that gets events
        self.held = set()

    # --- input -------------------------------------------------------------------------------
    def add(self, text, comment=""):
        self.events.append((self.cursor, text, comment))

    def down(self, key, comment=""):
        self.add("key down " + key, comment)
        self.held.add(key)

    def up(self, key, comment=""):
        self.add("key up " + key, comment)
        self.held.discard(key)

    def wait(self, frames):
        self.cursor += frames

    # --- playing -----------------------------------------------------------------------------
    def script_text(self):
        lines = ["# " + self.title, "# Written by tools/runs/make_runs.py; seed %d, --level %d."
                 % (SEED, self.level)]
        for frame, text, comment in self.events:
            line = "%d %s" % (frame, text)
            if comment:
                line = line.ljust(28) + "# " + comment
            lines.append(line)
        return "\n".join(lines) + "\n"

    def play(self, frames):
        """Plays the script so far for `frames` updates; returns the trace lines of frames from
        cursor - 1 on (the frame before the cursor first, when there is one)."""
        with tempfile.TemporaryDirectory() as tmp:
            script = os.path.join(tmp, "run.txt")
            trace = os.path.join(tmp, "t.jsonl")
            with open(script, "w") as f:
                f.write(self.script_text())
            subprocess.run([self.game, "--headless", "--seed", str(SEED), "--level",
                            str(self.level), "--input", script, "--trace", trace, "--frames",
                            str(frames)], check=True)
            with open(trace) as f:
                lines = f.readlines()
        return [json.loads(line) for line in lines[max(self.cursor - 2, 0):]]

    def until(self, pred, limit=1500, what="condition"):
        """Advances the cursor to the frame after the first update whose trace meets pred."""
        for t in self.play(self.cursor + limit):
            if t["frame"] >= self.cursor and pred(t):
                self.cursor = t["frame"] + 1
                return t
        raise RuntimeError("%s: %s not met within %d frames (cursor %d)"
                           % (self.title, what, limit, self.cursor))

    def now(self):
        """The trace of the last update before the cursor."""
        return self.play(max(self.cursor - 1, 1))[-1]

    # --- moves -------------------------------------------------------------------------------
    def walk_to(self, x, jumps=()):
        """Walks until the archer's x passes x, tapping jump when he passes each x in jumps."""
        here = self.now()
        right = x > here["player"]["x"]
        key = "D" if right else "A"
        self.down(key, "walk to x = %g" % x)
        for jx in jumps:
            self.until(lambda t, jx=jx: (t["player"]["x"] >= jx) == right, what="x %g" % jx)
            self.down("SPACE", "jump")
            self.wait(6)
            self.up("SPACE")
        self.until(lambda t: (t["player"]["x"] >= x) == right, what="x %g" % x)
        self.up(key)
        return self.settle()

    def settle(self):
        """Waits until the archer stands still on the ground."""
        return self.until(lambda t: abs(t["player"]["vx"]) < 0.01 and not t["player"]["jumping"]
                          and (t["player"]["isOnLadder"] or abs(t["player"]["vy"]) < 20),
                          what="standing still")

    def climb(self, key, until_y, comment):
        """Holds W or S on a ladder until the archer's y passes until_y, then lets go."""
        self.down(key, comment)
        going_up = key == "W"
        self.until(lambda t: (t["player"]["y"] <= until_y) if going_up else
                   (t["player"]["y"] >= until_y), what="y %g" % until_y)
        self.up(key)

    def shoot(self, wx, wy, comment, target=None):
        """Aims at world point (wx, wy), charges fully and looses; waits for the hit."""
        t = self.now()
        cam = t["camera"]
        sx, sy = wx - cam["scrollX"], wy - cam["scrollY"]
        self.add("mouse move %.1f %.1f" % (sx, sy), "aim at (%g, %g): %s" % (wx, wy, comment))
        self.wait(2)
        self.add("mouse down left")
        self.wait(FULL_CHARGE_FRAMES)
        self.add("mouse up left")
        self.wait(1)
        if target is not None:
            return self.until(target, 240, comment)
        return None

    def shoot_at(self, box, comment, hit):
        """Shoots a full-power arrow at the middle of box (x, y, w, h), trying the elevations
        around the one that gravity asks for until the trace shows hit; the first that works
        stays in the script."""
        t = self.now()
        p = t["player"]
        cx, cy = p["x"] + BOW_CENTRE[0], p["y"] + BOW_CENTRE[1]
        tx = box[0] + box[2] / 2 - ARROW_SIZE[0] / 2
        ty = box[1] + box[3] / 2 - ARROW_SIZE[1] / 2
        dx, up = tx - cx, cy - ty
        v, g = FULL_POWER, ARROW_GRAVITY
        root = v ** 4 - g * (g * dx * dx + 2 * up * v * v)
        base = math.atan2(up, abs(dx)) if root < 0 else \
            math.atan((v * v - math.sqrt(root)) / (g * abs(dx)))
        steps = [0] + [s * k for k in range(1, 25) for s in (1, -1)]
        events, cursor = list(self.events), self.cursor
        for step in steps:
            a = base + math.radians(step * 0.5)
            wx = cx + math.copysign(200 * math.cos(a), dx)
            wy = cy - 200 * math.sin(a)
            try:
                return self.shoot(round(wx, 1), round(wy, 1), comment, hit)
            except RuntimeError:
                self.events, self.cursor = list(events), cursor
        raise RuntimeError("%s: no shot hits %s" % (self.title, comment))

    def ladder(self, x):
        """The ladder whose x is nearest x, from the loaded map: (x, top, bottom)."""
        ladders = self.now()["ladders"]
        lad = min(ladders, key=lambda lad: abs(lad["x"] - x))
        return lad["x"], lad["y"], lad["y"] + lad["height"]

    def climb_up(self, x, comment):
        """Climbs the ladder at x to its top, where his feet are level with the floor."""
        _, top, _ = self.ladder(x)
        self.climb("W", top + LADDER_TOP_LIP - ARCHER_HEIGHT + 0.01, comment)

    def climb_down(self, x, comment, to=None):
        """Climbs down the ladder at x to its foot, or until his top-left corner is at y = to."""
        _, _, bottom = self.ladder(x)
        self.climb("S", bottom - ARCHER_HEIGHT - 0.5 if to is None else to, comment)

    def guard(self, x):
        """The guard whose map place is nearest x: (index, box)."""
        t = self.now()
        i = guard_index(t, x)
        e = t["enemies"][i]
        return i, (e["x"], e["y"], ARCHER_WIDTH, ARCHER_HEIGHT)

    def lure(self, x, back_to, comment):
        """Walks right until the guard near x notices him, then steps back left to back_to at
        once, so that the guard, walking after him, falls into the pit between them."""
        i, _ = self.guard(x)
        self.down("D", comment)
        self.until(lambda t: t["enemies"][i]["detected"], what="the guard shouts")
        self.up("D")
        self.down("A", "step back")
        self.until(lambda t: t["player"]["x"] <= back_to, what="x %g" % back_to)
        self.up("A")
        self.until(lambda t: t["enemies"][i]["y"] > PIT_DEPTH_SAFE, 300, "the guard in the pit")
        return self.settle()

    def up_two_ladders(self, first, second, comments):
        """Climbs the ladder at x = first to its floor, steps to the one at x = second, and
        climbs that to its top."""
        self.walk_to(first)
        self.climb_up(first, comments[0])
        self.walk_to(second)
        self.climb_up(second, comments[1])

    def down_past_guard(self, ladder_x, y, guard_x):
        """Climbs down the ladder at ladder_x until his corner is at y, where the guard waiting
        at its foot (at guard_x) is in sight but has not noticed him, shoots the guard from the
        ladder and climbs on down to the foot."""
        self.walk_to(ladder_x)
        self.climb_down(ladder_x, "down the ladder, until the guard below is in sight", to=y)
        self.shoot_guard(guard_x, "the guard at the ladder's foot, shot from the ladder")
        self.climb_down(ladder_x, "down to the middle storey")

    def take_crown(self, x, jumps=()):
        self.walk_to(x, jumps=jumps)
        self.until(lambda t: t["crown"]["taken"], 200, "the crown")

    def lower_bridge(self, x):
        """Shoots the crank from x and waits until the drawbridge lies flat."""
        self.walk_to(x)
        c = self.now()["crank"]
        self.shoot_at((c["x"], c["y"], 16, 16), "the crank", lambda t: t["crank"]["activated"])
        self.until(bridge_down, 600, "the bridge down")

    def shoot_guard(self, x, comment):
        i, box = self.guard(x)
        return self.shoot_at(box, comment, guard_out(i))


# the bow's centre from the archer's corner, the arrow's box, its full speed and its fall
BOW_CENTRE = (9, 10)
ARROW_SIZE = (7, 3)
FULL_POWER = 600.0
ARROW_GRAVITY = 480.0  # 8 px/s more every frame
ARCHER_WIDTH, ARCHER_HEIGHT = 14, 30
LADDER_TOP_LIP = 1  # a ladder's box reaches this far above its floor (Player::TOP_LIP)
PIT_DEPTH_SAFE = 420  # a guard whose corner is below this is down in a pit under the floor


def guard_out(index):
    return lambda t: not t["enemies"][index]["inCharacters"]


def guard_index(t, x):
    """Of the guards still in the fight, the one whose x (the map's, with the guard's own offset)
    is nearest x."""
    alive = [i for i, e in enumerate(t["enemies"]) if e["inCharacters"]]
    return min(alive, key=lambda i: abs(t["enemies"][i]["x"] - x))


def won(run):
    return run.until(lambda t: t["player"]["hasWon"], 600, "win")


def finish_win(plan):
    """A winning plan played on to the title menu, three seconds after the win."""
    def play(run):
        plan(run)
        won(run)
        run.until(lambda t: t["state"] == "MenuState", 400, "the title menu")
        run.wait(10)
        run.add("quit", "back at the title menu")
    return play


def bridge_down(t):
    return t["crank"]["activated"] and t["drawbridge"]["height"] <= 16.5


def level1(run):
    """The keep: a jump, a guard lured into the pit, two ladders, the crown, and the short way
    home off the balcony."""
    run.wait(30)
    run.walk_to(400, jumps=[235])
    run.lure(513, 420, "on to the pit, until the guard beyond it shouts")
    run.walk_to(600, jumps=[464])
    run.walk_to(640)
    run.climb_up(640, "up to the first floor")
    run.shoot_guard(833, "the first-floor guard")
    run.walk_to(928)
    run.climb_up(928, "up to the top floor")
    run.take_crown(660)
    run.walk_to(150)  # out of the door and off the balcony
    run.walk_to(60)


def level2(run):
    """The moat: up the watchtower, over the wall walk, down through the castle to the crown,
    and home across the bridge that the crank lowers."""
    run.wait(30)
    run.up_two_ladders(288, 320, ["the tower's first ladder", "up to the tower's top"])
    run.walk_to(500)
    run.shoot_guard(801, "the guard in the top storey")
    run.down_past_guard(992, 200, 945)
    run.walk_to(704)
    run.climb_down(704, "down to the hall")
    run.shoot_guard(881, "the hall's guard")
    run.take_crown(1050)
    run.lower_bridge(690)
    run.walk_to(60)


def level3(run):
    """The fortress: a guard lured into the ditch, the barbican's ladders and the wall walk,
    a guard shot from a ladder, the crown, the chute down to the hall, the crank, home."""
    run.wait(30)
    run.walk_to(60)
    run.lure(161, 70, "on to the ditch, until the guard beyond it shouts")
    run.walk_to(200, jumps=[110])
    run.up_two_ladders(240, 272, ["the barbican's first ladder", "up to the barbican's top"])
    run.walk_to(420)
    run.shoot_guard(705, "the guard in the top storey")
    run.down_past_guard(800, 205, 753)
    run.take_crown(1195, jumps=[1000])
    run.walk_to(1035)
    run.until(lambda t: not t["player"]["jumping"] and abs(t["player"]["vy"]) < 20
              and t["player"]["y"] > 380, 300, "down the chute into the hall")
    run.shoot_guard(705, "the hall's guard")
    run.lower_bridge(600)
    run.walk_to(60, jumps=[175])


def level1_death(run):
    run.wait(30)
    run.down("D", "walk right, never shooting, and never jumping the pit")
    run.until(lambda t: t["player"]["x"] >= 235, what="x 235")
    run.down("SPACE", "jump the block")
    run.wait(6)
    run.up("SPACE")
    run.until(lambda t: t["player"]["dead"], 1500, "death at the pit guard's touch")
    run.up("D")
    run.until(lambda t: t["state"] == "PlayState" and not t["player"]["dead"], 400,
              "level 1 built again")
    run.wait(60)
    run.add("quit", "a second into the restarted level")


# the winning plans, each ending as the archer walks home (the route bot plays them too)
WINS = {1: level1, 2: level2, 3: level3}

LEVELS = {
    "level1_win": (1, "Level 1 won: a guard lured into the pit, one shot, the crown, home "
                      "off the balcony.", finish_win(level1)),
    "level1_death": (1, "Level 1 lost: the archer walks into the pit guard and the level "
                        "restarts.", level1_death),
    "level3_win": (3, "Level 3 won: the ditch, the barbican, three guards shot, the crown, "
                      "the chute, the crank, home.", finish_win(level3)),
    "level2_win": (2, "Level 2 won: the tower, three guards shot, the crown, the crank, home "
                      "over the bridge.", finish_win(level2)),
}


def main():
    build = sys.argv[1]
    game = os.path.join(build, "korvessa")
    names = sys.argv[2:] or sorted(LEVELS)
    for name in names:
        level, title, plan = LEVELS[name]
        run = Run(game, level, title)
        try:
            plan(run)
        except RuntimeError:
            # Keep what was played so far, to look at with --trace.
            with open("/tmp/%s_partial.txt" % name, "w") as f:
                f.write(run.script_text())
            raise
        out = os.path.join(REPO, "tests", "runs", name + ".txt")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w") as f:
            f.write(run.script_text())
        print("wrote", out, "ending at frame", run.cursor)


if __name__ == "__main__":
    main()
