#!/bin/bash
# The window's sharp fit between 1x and 2x, in a real X window (Xvfb, the GL driver): resized to
# 1024 x 768 the window shows the game at 1.6, made by enlarging it twice nearest-neighbour and
# bringing that down smoothly. Its picture is held against the headless picture of the same
# screen enlarged to 1024 x 768 nearest-neighbour: they may differ only by the one soft window
# pixel an edge gets, never by the blur of a picture smoothed up from 1x.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
. "$(dirname "$0")/support/need.sh"
. "$(dirname "$0")/support/window.sh"
need Xvfb xdotool xwininfo import compare convert
[ -n "${KORVESSA_IN_XVFB:-}" ] || run_in_xvfb 1280x1024x24 "$0" "$@"

tmp=$(mktemp -d)
trace=$tmp/trace.jsonl
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2> /dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# The level select, where nothing moves.
level_select_reference "$game"
dri=$(swrast_dri)
xdotool mousemove 1279 1023
export XDG_CONFIG_HOME="$tmp/config"
SDL_VIDEODRIVER=x11 LD_PRELOAD="$dri" "$game" --input "$tmp/input.txt" --trace "$tmp/trace.jsonl" \
    > "$tmp/out" 2> "$tmp/err" &
pid=$!
wait_for frame_at_least 1 || fail "the game did not start"
wait_for find_window || fail "no window titled Korvessa appeared"
win=$(head -n 1 "$tmp/win")
wait_for window_size 640 480 || fail "window is not 640 x 480"
xdotool windowmove "$win" 0 0
xdotool windowsize "$win" 1024 768
wait_for window_size 1024 768 || fail "the window did not take the size 1024 x 768"
now=$(frame_now)
wait_for frame_at_least $((now + 10)) || fail "the game stopped after the resize"
# The pointer where the headless run had it, game (320, 240): window (512, 384) at 1.6. It
# visits another spot first, since the trace already shows (320, 240) from the script.
xdotool mousemove --window "$win" 100 100
wait_for pointer_at 62 62 || fail "pointer at window (100, 100) is not game (62, 62): $(last_line | cut -c1-160)"
xdotool mousemove --window "$win" 512 384
wait_for pointer_at 320 240 || fail "pointer at window (512, 384) is not game (320, 240): $(last_line | cut -c1-160)"
# Drawn since, and past the headless run's frame: the screen is still.
now=$(frame_now)
wait_for frame_at_least $((now + 3)) || fail "the game stopped"
wait_for frame_at_least 120 || fail "the game did not reach update 120"
last_line | grep -q '"state":"LevelSelect"' || fail "expected the level select: $(last_line | cut -c1-80)"
import -window "$win" "$tmp/window.png" || fail "cannot take a screenshot of the window"
[ "$(identify -format '%wx%h' "$tmp/window.png")" = 1024x768 ] || fail "window screenshot size"
convert "$tmp/headless.png" -filter point -resize 1024x768! "$tmp/nearest.png"
# At 1.6 a window pixel samples the twice-enlarged picture 1/8, 3/8, 5/8 or 7/8 of the way
# between two of its pixels, which belong to two game pixels only at its odd columns (rows):
# across an edge one window pixel mixes the two sides 5:3 or 7:1, at most 3/8 of the edge's
# contrast away from the nearest-neighbour pixel, and 1 - (5/8)^2 = 39/64 where both axes mix at
# a corner. So no pixel may differ by more than 61 % (a few allowed for GL's rounding), and
# those differing by more than 38 % are corners only: 71 on this screen. Smoothed up from 1x (as
# before), a window pixel mixes two game pixels wherever its sample falls between their centres,
# up to 7:9, on both sides of an edge: 1 087 pixels differ by more than 38 % here.
count() { compare -metric AE -fuzz "$1" "$tmp/window.png" "$tmp/nearest.png" null: 2>&1 | cut -d' ' -f1; }
worst=$(count 62%)
[ "$worst" -le 16 ] 2> /dev/null ||
    fail "$worst window pixels differ from the nearest-neighbour enlargement by more than 61 %"
corners=$(count 38%)
[ "$corners" -le 256 ] 2> /dev/null ||
    fail "$corners window pixels differ from the nearest-neighbour enlargement by more than 3/8: the picture is blurred"
kill "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
pid=
exit 0
