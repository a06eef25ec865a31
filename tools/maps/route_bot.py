#!/usr/bin/env python3
"""Plays each level to a win by steering the real game, and writes the winning input scripts to
tools/maps/routes/levelN.txt (replay with: korvessa --level N --input levelN.txt).

The game is deterministic, so a route is found by replaying: each move (walk until a place is
reached, jump, climb, shoot) runs the game headless with the script so far plus the move's key
held, reads the trace, and releases the key on the first frame the goal is met. The moves follow
ROUTES.md.

Usage: route_bot.py KORVESSA_EXECUTABLE [OUTPUT_DIR]
"""
import json
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent


class Bot:
    def __init__(self, game, level, scratch):
        self.game, self.level = game, level
        self.script = scratch / "script.txt"
        self.trace = scratch / "trace.jsonl"
        self.lines = []
        self.f = 1

    def run(self, frames):
        self.script.write_text("\n".join(self.lines) + "\n")
        subprocess.run([self.game, "--headless", "--level", str(self.level), "--frames",
                        str(frames), "--input", str(self.script), "--trace", str(self.trace)],
                       check=True)
        return [json.loads(line) for line in self.trace.read_text().splitlines()]

    def ev(self, frame, event):
        self.lines.append(f"{frame} {event}")

    def state(self):
        return self.run(self.f)[-1]

    def until(self, cond, limit=1500, press=(), release=()):
        """Applies press now, plays ahead and stops at the first frame where cond(trace) holds."""
        for p in press:
            self.ev(self.f, p)
        trace = self.run(self.f + limit)
        for d in trace[self.f - 1:]:
            if cond(d):
                self.f = d["frame"] + 1
                for r in release:
                    self.ev(self.f, r)
                return d
        raise SystemExit(f"route_bot: level {self.level}: stuck after frame {self.f} "
                         f"(archer at {trace[-1]['player']['x']:.0f}, "
                         f"{trace[-1]['player']['y']:.0f})")

    def walk(self, key, cond, **kw):
        return self.until(cond, press=[f"key down {key}"], release=[f"key up {key}"], **kw)

    def wait(self, n):
        self.f += n

    def tap(self, key, n=2):
        self.ev(self.f, f"key down {key}")
        self.ev(self.f + n, f"key up {key}")
        self.f += n + 1

    def shoot(self, wx, wy, hold=70):
        """Aims at the world point (wx, wy), draws for hold frames (a full charge) and looses."""
        cam = self.state()["camera"]
        self.ev(self.f, f"mouse move {wx - cam['scrollX']:.1f} {wy - cam['scrollY']:.1f}")
        self.ev(self.f, "mouse down left")
        self.f += hold
        cam = self.state()["camera"]
        self.ev(self.f, f"mouse move {wx - cam['scrollX']:.1f} {wy - cam['scrollY']:.1f}")
        self.ev(self.f + 1, "mouse up left")
        self.f += 2

    def report(self, d=None):
        d = d or self.state()
        p = d["player"]
        print(f"  frame {d['frame']}: archer at ({p['x']:.0f}, {p['y']:.0f})"
              f"{', crown taken' if d['crown'].get('taken') else ''}"
              f"{', WON' if p['hasWon'] else ''}{', dead' if p['dead'] else ''}")


def P(d):
    return d["player"]


def x_at_least(x, landed=False):
    return lambda d: P(d)["x"] >= x and not (landed and P(d)["jumping"])


def x_at_most(x, landed=False):
    return lambda d: P(d)["x"] <= x and not (landed and P(d)["jumping"])


def climb_to(b, key, floor_y):
    """Climbs up (W) until the feet are 16 px above floor_y, or down (S) until they reach it."""
    if key == "W":
        b.walk("W", lambda d: not P(d)["isOnLadder"] or P(d)["y"] <= floor_y - 46)
    else:
        b.walk("S", lambda d: P(d)["y"] >= floor_y - 31)


def won_or_home(d):
    return P(d)["hasWon"] or P(d)["x"] <= 60


def level1(b):
    b.wait(30)
    b.walk("D", x_at_least(235))  # the stone block at x 272
    b.ev(b.f, "key down D")
    b.tap("SPACE", 3)
    b.until(x_at_least(380, landed=True))  # the rise at x 400
    b.tap("SPACE", 3)
    b.until(x_at_least(430, landed=True))
    b.tap("SPACE", 3)
    b.until(x_at_least(560))  # through the door
    b.ev(b.f, "key up D")
    b.wait(20)
    b.shoot(766, 364)  # guard 1
    b.wait(60)
    b.walk("D", x_at_least(1020))
    b.wait(10)
    climb_to(b, "W", 320)
    b.walk("D", x_at_least(1044))
    b.wait(30)
    b.shoot(1251, 273)  # guard 2
    b.wait(60)
    b.walk("D", lambda d: d["crown"]["taken"])
    b.report()
    b.walk("A", x_at_most(1026))  # back to the ladder
    b.wait(10)
    climb_to(b, "S", 416)
    b.ev(b.f, "key down A")
    b.until(x_at_most(500))
    b.tap("SPACE", 3)  # over the rise
    b.until(x_at_most(470, landed=True))
    b.tap("SPACE", 3)
    b.until(x_at_most(330))
    b.tap("SPACE", 3)  # over the block
    d = b.until(won_or_home)
    b.ev(b.f, "key up A")
    b.report(d)


def level2(b):
    b.wait(30)
    b.walk("D", x_at_least(140))
    b.ev(b.f, "key down D")
    b.tap("SPACE", 3)  # onto the hill
    b.until(x_at_least(165, landed=True))
    b.tap("SPACE", 3)  # onto its crest
    b.until(x_at_least(230, landed=True))
    b.until(x_at_least(285, landed=True))
    b.tap("SPACE", 3)  # over the ditch
    b.until(x_at_least(480, landed=True))  # the moat's bank
    b.ev(b.f, "key up D")
    b.wait(20)
    b.shoot(643, 269)  # the crank
    b.wait(150)  # the bridge falls
    b.walk("D", x_at_least(600))
    b.wait(20)
    b.shoot(806, 360)  # the courtyard guard
    b.wait(60)
    b.walk("D", x_at_least(1118))
    b.wait(5)
    climb_to(b, "W", 320)
    b.walk("D", x_at_least(1140))
    b.wait(30)
    b.shoot(1346, 264)  # the first-floor guard
    b.wait(60)
    b.walk("D", x_at_least(1598))
    b.wait(5)
    climb_to(b, "W", 224)
    b.walk("A", x_at_most(1580))
    b.wait(30)
    b.shoot(1392, 171)  # the second-floor guard
    b.wait(60)
    b.walk("A", lambda d: d["crown"]["taken"])
    b.report()
    b.walk("D", x_at_least(1602))
    b.wait(5)
    climb_to(b, "S", 320)
    b.walk("A", x_at_most(1122))
    b.wait(5)
    climb_to(b, "S", 416)
    b.ev(b.f, "key down A")
    b.until(x_at_most(345))
    b.tap("SPACE", 3)  # the ditch
    b.until(x_at_most(250, landed=True))
    b.tap("SPACE", 3)  # the hill
    b.until(x_at_most(210, landed=True))
    b.tap("SPACE", 3)
    d = b.until(won_or_home)
    b.ev(b.f, "key up A")
    b.report(d)


def level3(b):
    b.wait(30)
    b.ev(b.f, "key down D")
    b.until(x_at_least(150))
    b.tap("SPACE", 3)  # over the block at x 192
    b.until(x_at_least(290, landed=True))
    b.tap("SPACE", 3)  # the rise at x 320
    b.until(x_at_least(330, landed=True))
    b.tap("SPACE", 3)
    b.until(x_at_least(420, landed=True))  # the moat's bank
    b.ev(b.f, "key up D")
    b.wait(20)
    b.shoot(583, 365)  # the crank
    b.wait(150)
    b.walk("D", x_at_least(620))
    b.wait(20)
    b.shoot(828, 469)  # guard 1
    b.wait(60)
    b.walk("D", x_at_least(900))
    b.wait(20)
    b.shoot(1105, 452)  # guard 2, through the door
    b.wait(60)
    b.walk("D", x_at_least(1278))
    b.wait(5)
    climb_to(b, "W", 416)
    b.walk("D", x_at_least(1300))
    b.wait(30)
    b.shoot(1506, 360)  # guard 3
    b.wait(60)
    b.walk("D", x_at_least(1758))
    b.wait(5)
    climb_to(b, "W", 320)
    b.walk("A", x_at_most(1740))
    b.wait(30)
    b.shoot(1553, 263)  # guard 4
    b.wait(60)
    b.walk("A", x_at_most(1300))
    b.wait(30)
    b.shoot(1115, 252)  # guard 5, through the door
    b.wait(60)
    b.walk("A", x_at_most(802))
    b.wait(5)
    climb_to(b, "W", 224)
    b.walk("D", x_at_least(820))
    b.wait(30)
    b.shoot(1023, 155)  # guard 6
    b.wait(60)
    b.walk("D", lambda d: d["crown"]["taken"])
    b.report()
    b.walk("A", x_at_most(802))
    b.wait(5)
    climb_to(b, "S", 320)
    b.walk("D", x_at_least(1758))
    b.wait(5)
    climb_to(b, "S", 416)
    b.walk("A", x_at_most(1282))
    b.wait(5)
    climb_to(b, "S", 512)
    b.ev(b.f, "key down A")
    b.until(x_at_most(400, landed=True))
    b.tap("SPACE", 3)  # the rise
    b.until(x_at_most(350, landed=True))
    b.tap("SPACE", 3)
    b.until(x_at_most(240, landed=True))
    b.tap("SPACE", 3)  # the block
    d = b.until(won_or_home)
    b.ev(b.f, "key up A")
    b.report(d)


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    game = argv[1]
    out = pathlib.Path(argv[2]) if len(argv) > 2 else HERE / "routes"
    out.mkdir(parents=True, exist_ok=True)
    for n, route in ((1, level1), (2, level2), (3, level3)):
        print(f"route_bot: level {n}")
        with tempfile.TemporaryDirectory() as scratch:
            b = Bot(game, n, pathlib.Path(scratch))
            route(b)
            d = b.state()
            if not d["player"]["hasWon"]:
                raise SystemExit(f"route_bot: level {n}: the route ends without a win")
            header = [f"# Level {n}: a winning run (see tools/maps/ROUTES.md); made by route_bot.py.",
                      f"# Replay: korvessa --level {n} --input level{n}.txt  (won at frame "
                      f"{d['frame']}; the title menu follows 3 s later)"]
            (out / f"level{n}.txt").write_text("\n".join(header + b.lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
