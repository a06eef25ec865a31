#!/usr/bin/env python3
"""Design aid for ROUTES.md: finds, for a planned shot, the bow elevations that hit the target.

It replays an arrow the way the game flies it (600 px/s at full charge, its fall growing by 8 px/s
each frame at 60 frames per second, a 7 x 3 hitbox whose corner starts at the bow's centre, the bow
held 3 px right of and 2 px below the archer's corner, the bow image 12 x 16) against the level's
solid tiles, and prints an aim point 200 px along the middle of the working range.
"""
import math
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE))

import make_maps  # noqa: E402

# (level, what, archer x, floor y under the archer, target box, facing "right"/"left")
SHOTS = [
    (1, "guard 1 (ground floor)", 560, 416, "enemy", 1, "right"),
    (1, "guard 2 (first floor)", 1044, 320, "enemy", 0, "right"),
    (2, "crank", 480, 416, "crank", 0, "right"),
    (2, "courtyard guard", 600, 416, "enemy", 2, "right"),
    (2, "first-floor guard", 1140, 320, "enemy", 1, "right"),
    (2, "second-floor guard", 1580, 224, "enemy", 0, "left"),
    (3, "crank", 420, 512, "crank", 0, "right"),
    (3, "guard 1 (ground floor)", 620, 512, "enemy", 4, "right"),
    (3, "guard 2 (behind the door)", 900, 512, "enemy", 5, "right"),
    (3, "guard 3 (first floor)", 1300, 416, "enemy", 3, "right"),
    (3, "guard 4 (second floor)", 1740, 320, "enemy", 2, "left"),
    (3, "guard 5 (second floor, behind the door)", 1300, 320, "enemy", 1, "left"),
    (3, "guard 6 (throne room)", 820, 224, "enemy", 0, "right"),
]


def fly(level, cx, cy, elev, box, power=600.0, frames=240):
    """Frames until the arrow meets box, or None if a wall stops it first. A shut door that the
    arrow passes slows it once to 1/1.2 (the door then swings open and lets it through)."""
    doors = [o[1:] for o in level.objects if o[0] == "door"]
    slowed = set()
    x, y = cx, cy
    vx = math.cos(math.radians(elev)) * power
    vy = -math.sin(math.radians(elev)) * power
    bx, by, bw, bh = box
    for f in range(frames):
        x += vx / 60.0
        y += vy / 60.0
        for i, (dx, dy, dw, dh) in enumerate(doors):
            if i not in slowed and x < dx + dw and x + 7 > dx and y < dy + dh and y + 3 > dy:
                slowed.add(i)
                vx /= 1.2
                vy /= 1.2
        vy += 8.0
        if x < bx + bw and x + 7 > bx and y < by + bh and y + 3 > by:
            return f + 1
        for c in range(int(x) // 16, int(x + 7) // 16 + 1):
            for r in range(int(y) // 16, int(y + 3) // 16 + 1):
                if level.solid(c, r):
                    return None
    return None


def main():
    print("| level | target | archer standing at | target corner | bow angles that hit | "
          "aim at (world) | frames of flight |")
    print("|---|---|---|---|---|---|---|")
    levels = {}
    for n, what, px, floor, kind, index, facing in SHOTS:
        if n not in levels:
            lv = make_maps.Level(n, make_maps.LEVELS[n])
            lv.build()
            levels[n] = lv
        lv = levels[n]
        boxes = [o for o in lv.objects if o[0] == kind]
        _, ox, oy, ow, oh = boxes[index]
        if kind == "enemy":
            oy -= 40
            ow, oh = 14, 30
        py = floor - 30
        cx, cy = px + 3 + 6, py + 2 + 8
        span = range(-300, 800) if facing == "right" else range(1000, 2100)
        ok = [e / 10 for e in span if fly(lv, cx, cy, e / 10, (ox, oy, ow, oh))]
        if not ok:
            print(f"level {n}, {what}: no clean shot from x={px}")
            continue
        e = ok[len(ok) // 2]
        ax = cx + 200 * math.cos(math.radians(e))
        ay = cy - 200 * math.sin(math.radians(e))
        t = fly(lv, cx, cy, e, (ox, oy, ow, oh))
        # the game's bow angle: 0 points up, 90 right, 270 left
        lo, hi = sorted(((90 - ok[0]) % 360, (90 - ok[-1]) % 360))
        print(f"| {n} | {what} | x = {px}, feet at y = {floor} | ({ox}, {oy}) | "
              f"{lo:.1f} to {hi:.1f} | ({ax:.0f}, {ay:.0f}) | {t} |")


if __name__ == "__main__":
    main()
