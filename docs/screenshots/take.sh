#!/bin/bash
# Takes the README's screenshots again with the real game, headless.
# Usage: docs/screenshots/take.sh path/to/korvessa
set -eu
game=${1:?usage: take.sh path/to/korvessa}
out="$(cd "$(dirname "$0")" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The pointer is parked in the top-right corner so it hides nothing.
printf '1 mouse move 600 60\n' > "$tmp/title.txt"
printf '1 mouse move 600 60\n10 key down ENTER\n11 key up ENTER\n' > "$tmp/level_select.txt"
printf '1 mouse move 600 60\n10 key down DOWN\n11 key up DOWN\n20 key down ENTER\n21 key up ENTER\n' \
    > "$tmp/help.txt"
cp "$tmp/help.txt" "$tmp/help_gamepad.txt"
printf '40 pad connect\n41 pad down X\n42 pad up X\n' >> "$tmp/help_gamepad.txt"

"$game" --headless --input "$tmp/title.txt" --frames 120 --screenshot 120:"$out/title.png"
"$game" --headless --input "$tmp/level_select.txt" --frames 40 --screenshot 40:"$out/level_select.png"
"$game" --headless --input "$tmp/help.txt" --frames 50 --screenshot 50:"$out/help.png"
"$game" --headless --input "$tmp/help_gamepad.txt" --frames 50 --screenshot 50:"$out/help_gamepad.png"
for n in 1 2 3; do
    "$game" --headless --level "$n" --frames 30 --screenshot 30:"$out/level$n.png"
done

# With records: the first level won by its recorded run, then the level select showing its best
# time, the next attempt with the clock on and the ghost of that run ahead, and the pause.
runs="$(cd "$out/../../tests/runs" && pwd)"
"$game" --headless --seed 1 --level 1 --input "$runs/level1_win.txt" --frames 1800 \
    --records "$tmp/records.txt"
"$game" --headless --input "$tmp/level_select.txt" --frames 40 --records "$tmp/records.txt" \
    --screenshot 40:"$out/level_select_best.png"
printf '1 mouse move 600 60\n5 key down C\n6 key up C\n70 key down D\n' > "$tmp/ghost.txt"
"$game" --headless --level 1 --input "$tmp/ghost.txt" --frames 230 --records "$tmp/records.txt" \
    --screenshot 230:"$out/clock_ghost.png"
printf '231 key down P\n232 key up P\n' >> "$tmp/ghost.txt"
"$game" --headless --level 1 --input "$tmp/ghost.txt" --frames 240 --records "$tmp/records.txt" \
    --screenshot 240:"$out/paused.png"

# docs/levels.md: the starter level as Tiled draws it (its objects' rectangles shown), as the game
# plays it, and with the debug view on (hitboxes, the ladder, the horse's zone).
starter="$out/../../data/starter/starter.tmx"
QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing "$starter" "$tmp/starter_tiled.png" 2>/dev/null
convert "$tmp/starter_tiled.png" -background '#5d7fb3' -flatten "$out/starter_tiled.png"
"$game" --headless --map "$starter" --frames 60 --screenshot 60:"$out/starter_game.png"
"$game" --headless --map "$starter" --frames 60 --debug --screenshot 60:"$out/starter_debug.png"
