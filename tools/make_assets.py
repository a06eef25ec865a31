#!/usr/bin/env python3
"""Regenerates every data file under assets/ from the generators in tools/.

Each generator is deterministic: running this twice gives byte-identical files.
"""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The maps come first: the level-select pictures take each level's sky from its map.
GENERATORS = [
    ROOT / "tools" / "maps" / "make_maps.py",
    ROOT / "tools" / "art" / "make_art.py",
    ROOT / "tools" / "sound" / "make_sounds.py",
]


def main() -> int:
    for gen in GENERATORS:
        if not gen.exists():
            print(f"make_assets: skipping {gen.relative_to(ROOT)} (not present)")
            continue
        print(f"make_assets: running {gen.relative_to(ROOT)}")
        result = subprocess.run([sys.executable, str(gen)], cwd=ROOT)
        if result.returncode != 0:
            print(f"make_assets: {gen.relative_to(ROOT)} failed ({result.returncode})", file=sys.stderr)
            return result.returncode
    return 0


if __name__ == "__main__":
    sys.exit(main())
