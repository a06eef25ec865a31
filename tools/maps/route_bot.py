#!/usr/bin/env python3
"""Plays each level to a win by steering the real game, and writes the winning input scripts to
tools/maps/routes/levelN.txt (replay with: korvessa --level N --input levelN.txt).

The game is deterministic, so a route is found by replaying: each move (walk until a place is
reached, jump, climb, lure a guard, shoot) runs the game headless with the script so far plus the
move's key held, reads the trace, and releases the key on the first frame the goal is met. A shot
tries the bow's elevations around the one gravity asks for until the trace shows the hit. The
moves are the level plans of tools/runs/make_runs.py (one plan per level, described in
ROUTES.md); this script plays them to the win and stops there.

Usage: route_bot.py KORVESSA_EXECUTABLE [OUTPUT_DIR]
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, str(HERE.parent / "runs"))

import make_runs  # noqa: E402


def main(argv):
    if len(argv) < 2 or argv[1].startswith("-"):
        print(__doc__)
        return 0 if len(argv) > 1 and argv[1] in ("-h", "--help") else 2
    game = argv[1]
    out = pathlib.Path(argv[2]) if len(argv) > 2 else HERE / "routes"
    out.mkdir(parents=True, exist_ok=True)
    for n, plan in sorted(make_runs.WINS.items()):
        print(f"route_bot: level {n}")
        run = make_runs.Run(game, n, f"Level {n}: a winning run (see tools/maps/ROUTES.md); "
                                     "made by route_bot.py.")
        plan(run)
        end = make_runs.won(run)["frame"]
        # the first frame of the win, which the walk home may have passed before it stopped
        run.cursor, cursor = 1, run.cursor
        d = next(t for t in run.play(end) if t["player"]["hasWon"])
        run.cursor = cursor
        run.title += (f"\n# Replay: korvessa --level {n} --input level{n}.txt  (won at frame "
                      f"{d['frame']}, {d['frame'] / 60:.1f} s; the title menu follows 3 s later)")
        (out / f"level{n}.txt").write_text(run.script_text())
        print(f"  won at frame {d['frame']} ({d['frame'] / 60:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
