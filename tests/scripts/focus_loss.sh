#!/bin/bash
# The window losing the focus, replayed headless from input scripts (tests/runs/focus/) on a
# small map with the referee watching: what was held is let go unseen, and a drawn bow is let
# down without an arrow, whether drawn with the mouse or the right trigger.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
. "$(dirname "$0")/support/need.sh"
need jq
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# play NAME: replays runs/focus/NAME.txt on the arena; the trace is $tmp/NAME.jsonl.
play() {
    "$game" --headless --seed 1 --map "$here/fixtures/play/arena.tmx" --input "$here/runs/focus/$1.txt" \
        --frames 120 --trace "$tmp/$1.jsonl" --referee "$tmp/$1.referee" 2> "$tmp/$1.err" ||
        fail "$1: exited with $? ($(cat "$tmp/$1.err"))"
}
# holds NAME FILTER: every trace line matches the jq condition.
holds() { jq -e -s "all(.[]; $2)" "$tmp/$1.jsonl" > /dev/null; }

for run in bow_mouse bow_pad; do
    play "$run"
    # Drawn for 50 updates before the focus goes at update 60.
    holds "$run" '.frame != 59 or (.bow.charging and .bow.power >= 80)' ||
        fail "$run: the bow was not drawn before the focus went"
    # From then on it stays let down, and no arrow flies: not on coming back, not on the
    # release seen afterwards, not on a quick click.
    holds "$run" '.frame < 60 or .frame == 80 or ((.bow.charging | not) and .bow.power == 0)' ||
        fail "$run: the bow stayed drawn after the focus loss"
    holds "$run" '.arrows | length == 0' || fail "$run: an arrow was loosed"
done
# D was let go while away: he stops.
holds bow_mouse '.frame < 70 or .player.vx < 1' || fail "bow_mouse: D stayed held after the focus loss"
holds bow_mouse '.frame != 59 or .player.vx > 0' || fail "bow_mouse: D was never held"
echo ok
