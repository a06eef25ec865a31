#!/bin/bash
# Each fault found in play from outside replays as fixed from its own input script
# (tests/runs/faults/), under the referee, on a small map or from the title menu.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
here=$(cd "$(dirname "$0")/.." && pwd)
maps=$here/fixtures/play
runs=$here/runs/faults
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/need.sh"
need jq

# play NAME [ARGS...]: replays runs/faults/NAME.txt with the referee; the trace is $tmp/NAME.jsonl.
play() {
    local name=$1
    shift
    "$game" --headless --seed 1 --input "$runs/$name.txt" --trace "$tmp/$name.jsonl" \
        --referee "$tmp/$name.referee" --frames 3000 "$@" 2> "$tmp/$name.err" ||
        fail "$name: exited with $? ($(cat "$tmp/$name.err"))"
}
# first NAME FILTER: the frame of the first trace line matching a jq condition, or "".
first() { jq -r "select($2) | .frame" "$tmp/$1.jsonl" | head -1; }
# none NAME FILTER: no trace line matches.
none() { [ -z "$(first "$1" "$2")" ]; }

# The landing drawbridge: beside the archer at the moat's edge, and on top of him in the moat.
play moat_edge --map "$maps/moat.tmx"
[ -n "$(first moat_edge '.drawbridge.width == 96')" ] || fail "moat_edge: the bridge never lay flat"
none moat_edge '.player.dead or .player.y + 30 > 160.5' || fail "moat_edge: the archer sank or died"
[ -n "$(first moat_edge '.player.x > 440')" ] || fail "moat_edge: he never crossed the bridge"
play moat_inside --map "$maps/moat.tmx"
flat=$(first moat_inside '.drawbridge.width == 96')
[ -n "$flat" ] || fail "moat_inside: the bridge never lay flat"
none moat_inside ".frame > $flat and (.player.y + 30 | . < 159.5 or . > 160.5)" ||
    fail "moat_inside: the archer is not on the deck once the bridge lies"

# A hole through the bottom of the map: the life is lost, and the level starts again.
play hole --map "$maps/hole.tmx"
died=$(first hole '.player.dead')
[ -n "$died" ] || fail "hole: the archer fell for ever"
[ -n "$(first hole ".frame > $died and .state == \"PlayState\" and (.player.dead | not)")" ] ||
    fail "hole: the level never started again"

# The camera scrolls under the hidden pointer while the pad walks: the pad keeps its aim.
play pad_scroll --map "$maps/big.tmx"
none pad_scroll '.frame >= 30 and (.usingGamepad | not)' || fail "pad_scroll: the pad lost the aim"
[ -n "$(first pad_scroll '.camera.scrollX > 100')" ] || fail "pad_scroll: the view never scrolled"

# START held from the level select into level 1: the level stays; a fresh A then jumps.
play start_held
entered=$(first start_held '.state == "PlayState"')
[ -n "$entered" ] || fail "start_held: level 1 never opened"
none start_held ".frame > $entered and .state != \"PlayState\"" || fail "start_held: the level closed"
[ -n "$(first start_held '.frame >= 260 and .player.vy == -250')" ] || fail "start_held: no jump"
none start_held '.frame < 260 and .player.vy == -250' || fail "start_held: a held input jumped"

# ESCAPE from a scrolled level: the title menu starts on "Start Game".
play escape_scrolled --map "$maps/big.tmx"
menu=$(first escape_scrolled '.state == "MenuState"')
[ -n "$menu" ] || fail "escape_scrolled: the title menu never came"
[ "$(jq -r "select(.frame == $menu) | .buttons[0].focused" "$tmp/escape_scrolled.jsonl")" = true ] ||
    fail "escape_scrolled: \"Start Game\" is not focused on the menu's first frame"

# A full draw straight up: the arrow comes back down and sticks in the floor (144).
play arrow_up --map "$maps/arena.tmx"
[ -n "$(first arrow_up '.arrows[0].y < -200')" ] || fail "arrow_up: the arrow never rose"
[ -n "$(first arrow_up '.arrows[0].dead and .arrows[0].y + 3 == 144')" ] ||
    fail "arrow_up: the arrow did not come down to the floor"

# Delete, a key with no game binding, takes the game back from the pad.
play any_key
[ "$(jq -r 'select(.frame == 39) | .usingGamepad' "$tmp/any_key.jsonl")" = true ] ||
    fail "any_key: the pad was not in use before the key"
[ "$(jq -r 'select(.frame == 40) | .usingGamepad' "$tmp/any_key.jsonl")" = false ] ||
    fail "any_key: Delete did not switch back to keyboard and mouse"

# Walking off a ledge with jump held: no jump until he stands on the floor.
play ledge --map "$maps/ledge.tmx"
jump=$(first ledge '.player.vy == -250')
[ -n "$jump" ] || fail "ledge: the held jump never jumped from the floor"
[ "$(jq -r "select(.frame == $((jump - 1))) | .player.y + 30 > 143.5" "$tmp/ledge.jsonl")" = true ] ||
    fail "ledge: the jump at update $jump started in the air"

# Pushing into a wall on either side: he stands still against it (x 290 on the right, 16 on the
# left), and the trace's vx is what he moves at: 100 px/s walking, 0 against the wall.
play walls --map "$maps/walls.tmx"
[ -n "$(first walls '.frame < 60 and .player.vx == 100')" ] || fail "walls: vx is not 100 walking right"
[ -n "$(first walls '.frame > 201 and .frame < 240 and .player.vx == -100')" ] ||
    fail "walls: vx is not -100 walking left"
none walls '.frame >= 150 and .frame <= 200 and (.player.x != 290 or .player.vx != 0)' ||
    fail "walls: not still against the right wall"
none walls '.frame >= 370 and .frame <= 400 and (.player.x != 16 or .player.vx != 0)' ||
    fail "walls: not still against the left wall"

# Open side edges: he is held at the edge (x 306 right, 0 left), alive.
play open_edges --map "$maps/open_edges.tmx"
none open_edges '.player.dead or .player.x < 0 or .player.x > 306' || fail "open_edges: he left the world"
[ -n "$(first open_edges '.player.x == 306')" ] || fail "open_edges: he never reached the right edge"
[ -n "$(first open_edges '.player.x == 0')" ] || fail "open_edges: he never reached the left edge"

# A win, then a fall out of the world: the win stands and the title menu follows; the pointer
# is hidden once he has won, and the caption is the win's.
play win_hole --map "$maps/win_hole.tmx"
won=$(first win_hole '.player.hasWon')
[ -n "$won" ] || fail "win_hole: he never won"
[ -n "$(first win_hole '.player.y > 160')" ] || fail "win_hole: he never fell out of the world"
none win_hole '.player.dead' || fail "win_hole: the fall undid the win"
none win_hole '.state == "PlayState" and .player.hasWon and (.winPointer.visible or .caption != "The crown is yours")' ||
    fail "win_hole: the pointer shows or the caption is wrong after the win"
none win_hole ".frame < $won and .caption != null" || fail "win_hole: a caption before the win"
[ -n "$(first win_hole ".frame > $won and .state == \"MenuState\"")" ] ||
    fail "win_hole: the title menu never came"

# A win, then a guard's touch: the death stands with its own caption and the level restarts.
play win_guard --map "$maps/win_guard.tmx"
died=$(first win_guard '.player.hasWon and .player.dead')
[ -n "$died" ] || fail "win_guard: the guard never caught the winner"
none win_guard '.player.dead and .caption != "You have fallen"' || fail "win_guard: the dead winner's caption"
[ -n "$(first win_guard ".frame > $died and .state == \"PlayState\" and (.player.hasWon | not)")" ] ||
    fail "win_guard: the level never started again"

# Up a ladder whose top is flush with its floor, 1 px or 3 px above it, and off to the right:
# he stands on the upper floor (y 80) beyond the shaft.
for lip in 0 1 3; do
    play ladder_top --map "$maps/ladder_lip$lip.tmx"
    [ -n "$(first ladder_top '.frame > 190 and .player.x > 90 and (.player.y + 30 | . > 79.5 and . < 80.5) and (.player.isOnLadder | not)')" ] ||
        fail "ladder_top: lip $lip: he did not step off onto the upper floor"
done

# A map that is not a level is refused with one line naming it and what it lacks.
for map in no_player no_collide; do
    "$game" --headless --frames 5 --map "$maps/$map.tmx" 2> "$tmp/$map.err" && fail "$map: played"
    [ "$(wc -l < "$tmp/$map.err")" -eq 1 ] || fail "$map: not one line: $(cat "$tmp/$map.err")"
    grep -q "^korvessa: error: $maps/$map.tmx: is not a level to play: it has no \"" "$tmp/$map.err" ||
        fail "$map: $(cat "$tmp/$map.err")"
done

# The level's first sounds (its music, the archer's greeting) are in update 1's trace line.
"$game" --headless --level 1 --frames 1 --trace "$tmp/first.jsonl" || fail "--level 1 failed"
[ "$(jq -r '.sounds | map(.path) | index("assets/sounds/music.mp3") != null' "$tmp/first.jsonl")" = true ] ||
    fail "the level music started in create() is missing from update 1's sounds"
echo "play faults: every script replays as fixed"
