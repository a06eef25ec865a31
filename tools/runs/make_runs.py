#!/usr/bin/python3
"""Writes the recorded runs in tests/runs/ by playing each level headless, step by step.

Every step ("walk right until x >= 560", "hold the bow for 70 frames", "wait until the guard is
out") is decided from the trace of the game so far, so the events land on the frames where the
archer really is. The game is deterministic for a given seed, so the finished script replays the
same way. Usage: make_runs.py BUILD_DIR [NAME...]   (names: level1_win level2_win level3_win
level1_death; default all). Routes: tools/maps/ROUTES.md.
"""

import json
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


def guard_out(index):
    return lambda t: not t["enemies"][index]["inCharacters"]


def guard_index(t, x):
    """The guard whose start x (the map's, with the guard's own offset) is nearest x."""
    return min(range(len(t["enemies"])), key=lambda i: abs(t["enemies"][i]["x"] - x))


def finish_win(run):
    run.until(lambda t: t["player"]["hasWon"], 600, "win")
    run.until(lambda t: t["state"] == "MenuState", 400, "the title menu")
    run.wait(10)
    run.add("quit", "back at the title menu")


def level1(run):
    run.wait(30)
    run.walk_to(250)
    run.walk_to(560, jumps=[255, 370])
    g1 = guard_index(run.now(), 833)
    run.shoot(766, 364, "guard 1, ground floor", guard_out(g1))
    run.walk_to(1024)
    run.climb("W", 274.5, "climb to the first floor")
    run.walk_to(1044)
    g2 = guard_index(run.now(), 1281)
    run.shoot(1251, 273, "guard 2, first floor", guard_out(g2))
    run.walk_to(1510)
    run.until(lambda t: t["crown"]["taken"], 200, "the crown")
    run.walk_to(1028)
    run.climb("S", 386, "down to the ground floor")
    run.walk_to(60, jumps=[480, 320])
    finish_win(run)


def bridge_down(t):
    return t["crank"]["activated"] and t["drawbridge"]["height"] <= 16.5


def level2(run):
    run.wait(30)
    run.walk_to(480, jumps=[140, 190, 285])
    run.shoot(643, 269, "the crank", lambda t: t["crank"]["activated"])
    run.until(bridge_down, 600, "the bridge down")
    run.walk_to(600)
    run.shoot(806, 360, "the courtyard guard", guard_out(guard_index(run.now(), 897)))
    run.walk_to(1120)
    run.climb("W", 274.5, "ladder 1 up to the first floor")
    run.walk_to(1140)
    run.shoot(1346, 264, "the first-floor guard", guard_out(guard_index(run.now(), 1441)))
    run.walk_to(1600)
    run.climb("W", 178.5, "ladder 2 up to the second floor")
    run.walk_to(1580)
    run.shoot(1392, 171, "the second-floor guard", guard_out(guard_index(run.now(), 1313)))
    run.walk_to(1090)
    run.until(lambda t: t["crown"]["taken"], 200, "the crown")
    run.walk_to(1604)
    run.climb("S", 289.5, "ladder 2 down")
    run.walk_to(1124)
    run.climb("S", 385.5, "ladder 1 down")
    run.walk_to(60, jumps=[340, 250, 200])
    finish_win(run)


def level3(run):
    run.wait(30)
    run.walk_to(420, jumps=[170, 300, 330])
    run.shoot(583, 365, "the crank", lambda t: t["crank"]["activated"])
    run.until(bridge_down, 600, "the bridge down")
    run.walk_to(620)
    run.shoot(828, 469, "guard 1, the hall", guard_out(guard_index(run.now(), 833)))
    run.walk_to(900)
    run.shoot(1105, 452, "guard 2, behind the shut door", guard_out(guard_index(run.now(), 1153)))
    run.walk_to(1280)
    run.climb("W", 370.5, "ladder 1 up to the first floor")
    run.walk_to(1300)
    run.shoot(1506, 360, "guard 3, first floor", guard_out(guard_index(run.now(), 1601)))
    run.walk_to(1760)
    run.climb("W", 274.5, "ladder 2 up to the second floor")
    run.walk_to(1740)
    run.shoot(1553, 263, "guard 4, second floor", guard_out(guard_index(run.now(), 1441)))
    run.walk_to(1300)
    run.shoot(1115, 252, "guard 5, behind the door", guard_out(guard_index(run.now(), 1025)))
    run.walk_to(800)
    run.climb("W", 178.5, "ladder 3 up to the throne room")
    run.walk_to(820)
    run.shoot(1023, 155, "guard 6, the throne room", guard_out(guard_index(run.now(), 1201)))
    run.walk_to(1590)
    run.until(lambda t: t["crown"]["taken"], 200, "the crown")
    run.walk_to(804)
    run.climb("S", 289.5, "ladder 3 down")
    run.walk_to(1764)
    run.climb("S", 385.5, "ladder 2 down")
    run.walk_to(1284)
    run.climb("S", 481.5, "ladder 1 down")
    run.walk_to(60, jumps=[410, 235])
    finish_win(run)


def level1_death(run):
    run.wait(30)
    run.down("D", "walk right, never shooting")
    for jx in (255, 370):
        run.until(lambda t, jx=jx: t["player"]["x"] >= jx, what="x %g" % jx)
        run.down("SPACE", "jump")
        run.wait(6)
        run.up("SPACE")
    run.until(lambda t: t["player"]["dead"], 1500, "death at guard 1's touch")
    run.up("D")
    run.until(lambda t: t["state"] == "PlayState" and not t["player"]["dead"], 400,
              "level 1 built again")
    run.wait(60)
    run.add("quit", "a second into the restarted level")


LEVELS = {
    "level1_win": (1, "Level 1 won: two guards shot, the crown taken, back to the horse.", level1),
    "level1_death": (1, "Level 1 lost: the archer walks into guard 1 and the level restarts.",
                     level1_death),
    "level3_win": (3, "Level 3 won: the crank, six guards, the crown, home.", level3),
    "level2_win": (2, "Level 2 won: the crank shot, three guards shot, the crown, home.", level2),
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
