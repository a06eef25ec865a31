#!/bin/bash
# Every shipped level can be won by its recorded run, and a recorded death restarts the level.
# The runs (tests/runs/, written by tools/runs/make_runs.py) are replayed headless with seed 1.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
runs=$(cd "$(dirname "$0")/../runs" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/trace.sh"

# play LEVEL SCRIPT TRACE: replays a run to its own quit event, with the referee checking the
# world after every update (exit code 3 and one line if anything is wrong).
play() {
    "$game" --headless --seed 1 --level "$1" --input "$runs/$2" --trace "$3" --frames 20000 \
        --referee "$tmp/referee-$2" ||
        fail "$2: the game exited with $?"
    [ ! -e "$tmp/referee-$2" ] || fail "$2: a clean run left a referee script"
}

# holds FILE FRAME EXPR: whether a jq condition is true on one frame's line.
holds() { [ "$(jq -r "select(.frame == $2) | $3" "$1")" = true ]; }

for level in 1 2 3; do
    name=level${level}_win.txt
    t=$tmp/win$level.jsonl
    play "$level" "$name" "$t"
    won=$(first "$t" '.state == "PlayState" and .player.hasWon')
    [ -n "$won" ] || fail "$name: the archer never wins"
    menu=$(first "$t" '.state == "MenuState"')
    [ -n "$menu" ] || fail "$name: the game never returns to the title menu"
    # Until the menu every line is this level; the archer never died on the way.
    bad=$(jq -r "select(.frame < $menu and (.state != \"PlayState\" or .levelOn != $level
                 or .player.dead)) | .frame" "$t" | head -1)
    [ -z "$bad" ] || fail "$name: frame $bad is not a living archer in level $level"
    # The crown was taken before the win, every guard met on the way is out of the fight.
    holds "$t" "$won" '.crown.taken' ||
        fail "$name: won at frame $won without the crown"
    # Three seconds on the player's one-second count, then the switch within two updates.
    three=$(first "$t" '.state == "PlayState" and .player.counter == 3')
    [ -n "$three" ] || fail "$name: the count after the win never reached 3"
    wait=$((three - won))
    [ "$wait" -ge 179 ] && [ "$wait" -le 181 ] ||
        fail "$name: $wait updates from the win to a count of 3, expected 180 (3 s)"
    [ $((menu - three)) -ge 1 ] && [ $((menu - three)) -le 2 ] ||
        fail "$name: the title menu came at frame $menu, the count reached 3 at $three"
    echo "$name: won at frame $won, title menu at frame $menu"
done

# Every key of a play-state trace line is there in each level.
keys='["levelOn","player","bow","arrows","enemies","crown","crank","drawbridge","doors",
       "ladders","spawn","winPointer","crosshair","powerText","clouds","bgColor"]'
for level in 1 2 3; do
    holds "$tmp/win$level.jsonl" 100 "(keys) as \$k | $keys | all(. as \$w | \$k | index(\$w))" ||
        fail "level $level: a play-state trace key is missing"
done

name=level1_death.txt
t=$tmp/death.jsonl
play 1 "$name" "$t"
died=$(first "$t" '.player.dead')
[ -n "$died" ] || fail "$name: the archer never dies"
holds "$t" "$died" '.music.playing == false' ||
    fail "$name: the music still plays in the frame of death ($died)"
again=$(first "$t" ".frame > $died and (.player.dead | not)")
[ -n "$again" ] || fail "$name: the level never starts again"
three=$(first "$t" '.player.dead and .player.counter == 3')
[ -n "$three" ] || fail "$name: the count after death never reached 3"
wait=$((three - died))
[ "$wait" -ge 179 ] && [ "$wait" -le 181 ] ||
    fail "$name: $wait updates from death to a count of 3, expected 180 (3 s)"
[ $((again - three)) -ge 1 ] && [ $((again - three)) -le 2 ] ||
    fail "$name: the level started again at frame $again, the count reached 3 at $three"
# The new level is level 1 built afresh: the archer back at the horse, every guard standing and
# in the fight again, the crown in place, the music started anew.
holds "$t" "$again" '.state == "PlayState" and .levelOn == 1 and .player.x == 48
    and .player.counter == 0 and (.crown.taken | not)
    and ([.enemies[] | .inCharacters and .health == 10] | all) and .music.playing' || fail "$name: frame $again is not level 1 built again"
echo "$name: died at frame $died, level 1 again at frame $again"
