#!/usr/bin/env python3
"""Draws every picture of the game into assets/images/, the tile sheets into assets/maps/levelN/
(and the starter level's into data/starter/) and the desktop icon into data/. Deterministic: the same files, byte for byte, on every run.

Usage: make_art.py [OUTPUT_ROOT]   (default: the repository root)
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True  # keep the source tree free of caches

import figures  # noqa: E402
import props  # noqa: E402
import screens  # noqa: E402
import tiles  # noqa: E402


def pictures():
    """Path (relative to the output root) -> canvas, in a fixed order."""
    out = {
        "assets/images/arrow.png": props.arrow(),
        "assets/images/arrow_fire.png": props.arrow(fire=True),
        "assets/images/bow_arm.png": props.bow_arm(),
        "assets/images/cloud.png": props.cloud(),
        "assets/images/crank.png": props.crank(),
        "assets/images/crown.png": props.crown(),
        "assets/images/cursor.png": props.cursor(),
        "assets/images/curtain.png": props.curtain(),
        "assets/images/door.png": props.door(),
        "assets/images/drawbridge.png": props.drawbridge(),
        "assets/images/enemy.png": figures.enemy_sheet(),
        "assets/images/help.png": screens.help_screen(),
        "assets/images/horse.png": props.horse(),
        "assets/images/level.png": screens.level(),
        "assets/images/menu.png": screens.menu(),
        "assets/images/mountains.png": props.mountains(),
        "assets/images/painting.png": props.painting(),
        "assets/images/player.png": figures.player_sheet(),
        "assets/images/rack.png": props.rack(),
        "assets/images/sword_arm.png": props.sword_arm(),
        "assets/images/throne.png": props.throne(),
        "assets/images/torch.png": props.torch(),
        "assets/images/tree.png": props.tree(),
        "assets/images/win_arrow.png": props.win_arrow(),
        "data/korvessa.png": props.icon(),
    }
    for n in (1, 2, 3):
        out[f"assets/maps/level{n}/level{n}_tiles.png"] = tiles.sheet(n)
    # The starter level's sheet: the first castle's tiles, for a level maker to copy.
    out["data/starter/starter_tiles.png"] = tiles.sheet(1)
    return out


USAGE = "usage: make_art.py [OUTPUT_ROOT]  (default: the repository; files go under OUTPUT_ROOT/...)"


def main(argv):
    if len(argv) > 2 or (len(argv) == 2 and argv[1].startswith("-")):
        # Only an output folder is accepted; an option-like word is not taken for a folder name.
        print(USAGE, file=sys.stderr if argv[1] not in ("-h", "--help") else sys.stdout)
        return 0 if argv[1] in ("-h", "--help") else 2
    root = pathlib.Path(argv[1]) if len(argv) > 1 else HERE.parent.parent
    for rel, canvas in sorted(pictures().items()):
        canvas.save(root / rel)
        print(f"make_art: {rel} ({canvas.w} x {canvas.h})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
