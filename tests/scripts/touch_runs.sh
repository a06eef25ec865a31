#!/bin/bash
# Every shipped level can be won by touch alone: the recorded winning runs played again with
# their keys and mouse turned into fingers on the on-screen controls (the walking pad, the jump
# button, a finger held on the picture to aim and draw the bow), under the referee. The touch
# controls show only once a finger has touched; a run without touch never shows them.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
runs=$(cd "$(dirname "$0")/../runs" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/trace.sh"

# touch SCRIPT: the script with A/D/W/S as one finger on the pad (pushed 30 pixels from its
# centre, 84,392, each way held), SPACE as a finger on the jump button (572,408) and the mouse
# button as a finger on the picture where the mouse is.
touch() {
    awk '
        function pad(frame,   dx, dy) {
            dx = 30 * (held["D"] - held["A"]); dy = 30 * (held["S"] - held["W"])
            if (dx == 0 && dy == 0) {
                if (down) print frame, "touch up 0"
                down = 0
            } else {
                print frame, "touch", (down ? "move" : "down"), 0, 84 + dx, 392 + dy
                down = 1
            }
        }
        { sub(/#.*/, "") }
        NF == 0 { next }
        $2 == "key" && ($4 == "A" || $4 == "D" || $4 == "W" || $4 == "S") {
            held[$4] = ($3 == "down"); pad($1); next
        }
        $2 == "key" && $4 == "SPACE" {
            print $1, "touch", ($3 == "down" ? "down 1 572 408" : "up 1"); next
        }
        $2 == "mouse" && $3 == "move" {
            mx = $4; my = $5
            if (pressing) print $1, "touch move 2", mx, my
            next
        }
        $2 == "mouse" && $3 == "down" { pressing = 1; print $1, "touch down 2", mx, my; next }
        $2 == "mouse" && $3 == "up" { pressing = 0; print $1, "touch up 2"; next }
        $2 == "key" { print "unconverted: " $0 > "/dev/stderr"; exit 1 }
        { print }
    ' "$1"
}

for level in 1 2 3; do
    name=level${level}_win.txt
    touch "$runs/$name" >"$tmp/$name" || fail "$name: cannot be played by touch"
    grep -q 'key ' "$tmp/$name" && fail "$name: a key is left in the touch script"
    t=$tmp/touch$level.jsonl
    "$game" --headless --seed 1 --level "$level" --input "$tmp/$name" --trace "$t" \
        --frames 20000 --referee "$tmp/referee-$name" || fail "$name by touch: exit code $?"
    won=$(first "$t" '.state == "PlayState" and .player.hasWon')
    [ -n "$won" ] || fail "$name: the archer never wins by touch"
    dead=$(first "$t" '.state == "PlayState" and .player.dead')
    [ -z "$dead" ] || fail "$name: the archer died by touch at frame $dead"
    # The pad, the button and the bow were all the fingers' work, and the controls showed.
    wanted="right left pointer"
    grep -q 'key down SPACE' "$runs/$name" && wanted="$wanted jump"
    grep -q 'key down W' "$runs/$name" && wanted="$wanted up"
    for what in $wanted; do
        [ -n "$(first "$t" ".touch.$what")" ] || fail "$name: the touch trace never shows $what"
    done
    [ -n "$(first "$t" '.touch.using and .touch.controls')" ] ||
        fail "$name: the on-screen controls never showed"
    echo "$name: won by touch at frame $won"
done

# Without touch nothing of it shows, nor is it traced.
t=$tmp/keys.jsonl
"$game" --headless --seed 1 --level 1 --input "$runs/level1_win.txt" --trace "$t" \
    --frames 400 || fail "level1_win.txt: exit code $?"
[ -z "$(first "$t" 'has("touch") or has("touchHelpVisible")')" ] ||
    fail "a run without touch has touch keys in its trace"

# A tap on the title's "Instructions" is a click, and the instructions then show the touch panel.
printf '10 touch down 0 320 430\n12 touch up 0\n' >"$tmp/help.txt"
t=$tmp/help.jsonl
"$game" --headless --seed 1 --input "$tmp/help.txt" --trace "$t" --frames 40 ||
    fail "a tap on the title: exit code $?"
[ "$(jq -r 'select(.frame == 40) | .state' "$t")" = HelpState ] ||
    fail "a tap on \"Instructions\" does not open them"
[ "$(jq -r 'select(.frame == 40) | .touchHelpVisible' "$t")" = true ] ||
    fail "the instructions do not show the touch panel after a tap"
echo "a tap opens the instructions, with the touch panel"
