#!/bin/bash
# Best times, their ghosts, the pause and the new keys, played through the real game headless:
# a winning run writes the records file, the level select shows its time, the next attempt has
# a ghost on the recorded path that touches nothing, a pause stands the world and the clock
# still, RIGHT walks as D does, and a release too short to fire is shown.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
runs=$(cd "$(dirname "$0")/../runs" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/trace.sh"
# Nothing here may reach the machine's own settings or records.
export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config
mkdir -p "$HOME"

# play TRACE ARGS...: a headless run with seed 1 under the referee.
play() {
    local trace=$1
    shift
    "$game" --headless --seed 1 --trace "$trace" --referee "$tmp/referee" "$@" 2>"$trace.err" ||
        fail "$* exited with $? ($(cat "$trace.err"))"
    [ ! -e "$tmp/referee" ] || fail "$*: the referee found a fault"
}
# PATH TRACE N FIELDS: the fields at each clock 1..N of the attempt, from the first line that
# shows that clock (after a win it stands still).
path() { jq -c "select(.state == \"PlayState\" and .clock >= 1 and .clock <= $2
                and .paused == false) | [.clock, $3]" "$1" | awk -F, '!seen[$1]++'; }

win=$runs/level1_win.txt
records=$tmp/deep/folder/records.txt

# 1. A winning run with --records writes the file, through a temporary file renamed into place.
play "$tmp/win.jsonl" --level 1 --input "$win" --frames 20000 --records "$records"
won=$(first "$tmp/win.jsonl" '.state == "PlayState" and .player.hasWon')
[ -n "$won" ] || fail "the recorded run never wins"
best=$(field "$tmp/win.jsonl" "$won" .clock)
[ "$best" -ge 1 ] && [ "$(field "$tmp/win.jsonl" $((won + 100)) .clock)" = "$best" ] ||
    fail "the clock ($best at the win) does not stop on the win"
[ -f "$records" ] || fail "the winning run wrote no records file"
grep -qx "level1.best = $best" "$records" || fail "records: no 'level1.best = $best' in $(head -3 "$records")"
grep -qx "level1.deaths = 0" "$records" || fail "records: the win had no death before it"
[ "$(ls "$(dirname "$records")")" = records.txt ] ||
    fail "the records folder holds more than the file: $(ls "$(dirname "$records")")"
echo "win at frame $won, best $best updates, written"

# 2. The level select shows it: the first level's best, nothing yet for the others.
printf '10 key down ENTER\n11 key up ENTER\n' >"$tmp/select.txt"
play "$tmp/select.jsonl" --input "$tmp/select.txt" --frames 40 --records "$records"
[ "$(field "$tmp/select.jsonl" 40 '[.state, .best]')" = "[\"LevelSelect\",[$best,null,null]]" ] ||
    fail "level select: $(field "$tmp/select.jsonl" 40 '[.state, .best]'), expected best $best"
[ "$(field "$tmp/select.jsonl" 40 .fewestDeaths)" = "[0,null,null]" ] ||
    fail "level select: fewest deaths $(field "$tmp/select.jsonl" 40 .fewestDeaths), expected [0,null,null]"
play "$tmp/select0.jsonl" --input "$tmp/select.txt" --frames 40
[ "$(field "$tmp/select0.jsonl" 40 .best)" = "[null,null,null]" ] ||
    fail "level select without records: $(field "$tmp/select0.jsonl" 40 .best)"
# The buttons stay as they are.
[ "$(field "$tmp/select.jsonl" 40 .buttons)" = "$(field "$tmp/select0.jsonl" 40 .buttons)" ] ||
    fail "the level select's buttons changed with a record"

# 3. The next attempt (standing still) has the ghost on the recorded path, update for update,
# and gone once its run is over; it touches nothing: without it the world is the same.
frames=$((best + 60))
play "$tmp/ghost.jsonl" --level 1 --frames "$frames" --records "$records"
path "$tmp/win.jsonl" "$best" '.player.x, .player.y' >"$tmp/archer.path"
path "$tmp/ghost.jsonl" "$best" '.ghost.x, .ghost.y' >"$tmp/ghost.path"
[ "$(wc -l <"$tmp/archer.path")" -eq "$best" ] || fail "the winning path has $(wc -l <"$tmp/archer.path") updates"
cmp -s "$tmp/archer.path" "$tmp/ghost.path" ||
    fail "the ghost leaves the recorded path: $(diff "$tmp/archer.path" "$tmp/ghost.path" | head -3)"
[ "$(jq -r "select(.clock >= 1 and .clock <= $best) | .ghost.visible" "$tmp/ghost.jsonl" | sort -u)" = true ] ||
    fail "the ghost is not shown all through its run"
[ "$(field "$tmp/ghost.jsonl" $((best + 30)) .ghost)" = '{"x":null,"y":null,"visible":false}' ] ||
    fail "after its run the ghost is still there: $(field "$tmp/ghost.jsonl" $((best + 30)) .ghost)"
[ "$(field "$tmp/ghost.jsonl" "$frames" '.player.x')" = 48 ] || fail "the archer moved by himself"
play "$tmp/noghost.jsonl" --level 1 --frames "$frames"
cmp -s <(jq -c 'del(.ghost)' "$tmp/ghost.jsonl") <(jq -c 'del(.ghost)' "$tmp/noghost.jsonl") ||
    fail "the ghost changed the world (collisions, sounds, the crown)"
[ "$(jq -r '.crown.taken' "$tmp/ghost.jsonl" | sort -u)" = false ] || fail "the ghost took the crown"
# A run that does not win keeps the records as they were.
cp "$records" "$tmp/kept.txt"
play "$tmp/death.jsonl" --level 1 --input "$runs/level1_death.txt" --frames 400 --records "$records"
cmp -s "$records" "$tmp/kept.txt" || fail "a death changed the records"
echo "ghost follows $best updates of the best run; the world is the same without it"

# 4. Pause: the winning run with a pause of 60 updates in it wins with the same clock and the
# same world at every clock; while paused the archer, the clock and the music stand still.
pauseAt=400
awk -v at=$pauseAt '/^[0-9]/ { if ($1 >= at) $1 += 60 } { print }' "$win" >"$tmp/paused.txt"
printf '%s key down P\n%s key up P\n%s key down PAUSE\n%s key up PAUSE\n' \
    $pauseAt $((pauseAt + 1)) $((pauseAt + 60)) $((pauseAt + 61)) >>"$tmp/paused.txt"
sort -n -s -k1,1 "$tmp/paused.txt" | grep -v '^#' >"$tmp/paused.sorted"
play "$tmp/paused.jsonl" --level 1 --input "$tmp/paused.sorted" --frames 20000
held=$(jq -c "select(.frame >= $pauseAt and .frame < $((pauseAt + 60)))
              | [.paused, .clock, .player.x, .player.y, .music.playing, .enemies]" \
          "$tmp/paused.jsonl" | sort -u | wc -l)
[ "$held" -eq 1 ] || fail "while paused the world moved ($held different states)"
[ "$(field "$tmp/paused.jsonl" $pauseAt '[.paused, .clock, .music.playing]')" = "[true,$((pauseAt - 1)),false]" ] ||
    fail "the pause: $(field "$tmp/paused.jsonl" $pauseAt '[.paused, .clock, .music.playing]')"
[ "$(field "$tmp/paused.jsonl" $((pauseAt + 60)) '[.paused, .clock, .music.playing]')" = "[false,$pauseAt,true]" ] ||
    fail "after the pause: $(field "$tmp/paused.jsonl" $((pauseAt + 60)) '[.paused, .clock, .music.playing]')"
keys='.player.x, .player.y, .player.anim, .enemies, .arrows, .crown'
cmp -s <(path "$tmp/win.jsonl" "$best" "$keys") <(path "$tmp/paused.jsonl" "$best" "$keys") ||
    fail "a pause changed the run"
pwon=$(first "$tmp/paused.jsonl" '.state == "PlayState" and .player.hasWon')
[ "$(field "$tmp/paused.jsonl" "$pwon" .clock)" = "$best" ] || fail "the paused run won at another clock"
# Paused after the win, the three seconds to the title menu stand still too.
awk -v won="$won" 'BEGIN { print won + 20 " key down P"; print won + 21 " key up P";
                          print won + 80 " key down P"; print won + 81 " key up P" }' >"$tmp/late.txt"
cat "$win" "$tmp/late.txt" | grep -v -e "^#" -e quit | sort -n -s -k1,1 >"$tmp/late.sorted"
play "$tmp/late.jsonl" --level 1 --input "$tmp/late.sorted" --frames 20000
menu=$(first "$tmp/win.jsonl" '.state == "MenuState"')
[ "$(first "$tmp/late.jsonl" '.state == "MenuState"')" = $((menu + 60)) ] ||
    fail "paused after the win, the title menu came at $(first "$tmp/late.jsonl" '.state == "MenuState"'), not $((menu + 60))"
# ESCAPE while paused still leaves for the title menu.
printf '50 key down P\n51 key up P\n70 key down ESCAPE\n71 key up ESCAPE\n' >"$tmp/esc.txt"
play "$tmp/esc.jsonl" --level 1 --input "$tmp/esc.txt" --frames 80
[ "$(field "$tmp/esc.jsonl" 72 '[.state, .music.playing]')" = '["MenuState",true]' ] ||
    fail "ESCAPE while paused: $(field "$tmp/esc.jsonl" 72 '[.state, .music.playing]')"
echo "a pause of 60 updates leaves the run as it was"

# 5. RIGHT walks exactly as D does; UP climbs as W does.
printf '31 key down RIGHT\n200 key up RIGHT\n' >"$tmp/right.txt"
printf '31 key down D\n200 key up D\n' >"$tmp/d.txt"
play "$tmp/right.jsonl" --level 1 --input "$tmp/right.txt" --frames 220
play "$tmp/d.jsonl" --level 1 --input "$tmp/d.txt" --frames 220
[ "$(field "$tmp/right.jsonl" 200 '.player.x > 100')" = true ] || fail "RIGHT does not walk"
cmp -s <(jq -c 'del(.mouse)' "$tmp/right.jsonl") <(jq -c 'del(.mouse)' "$tmp/d.jsonl") ||
    fail "RIGHT walks otherwise than D"
# A key pressed on another layout walks by its place: A printed where a US keyboard has Q.
printf '31 key down A place=Q\n31 key down Q place=D\n200 key up A place=Q\n200 key up Q place=D\n' >"$tmp/azerty.txt"
play "$tmp/azerty.jsonl" --level 1 --input "$tmp/azerty.txt" --frames 220
[ "$(field "$tmp/azerty.jsonl" 200 .player.x)" = "$(field "$tmp/d.jsonl" 200 .player.x)" ] ||
    fail "the key at D's place does not walk right alone"

# 6. A release too short to fire: no arrow, and the read-out flashes; a held one fires.
printf '40 mouse move 500 200\n41 mouse down left\n43 mouse up left\n' >"$tmp/short.txt"
printf '40 mouse move 500 200\n' >"$tmp/none.txt"
play "$tmp/short.jsonl" --level 1 --input "$tmp/short.txt" --frames 90 --screenshot "46:$tmp/short.png"
play "$tmp/none.jsonl" --level 1 --input "$tmp/none.txt" --frames 60 --screenshot "46:$tmp/none.png"
[ "$(field "$tmp/short.jsonl" 43 '[.bow.misfire > 0, ([.arrows[] | select(.exists)] | length)]')" = '[true,0]' ] ||
    fail "a short release: $(field "$tmp/short.jsonl" 43 '[.bow.misfire, .arrows]')"
! cmp -s "$tmp/short.png" "$tmp/none.png" || fail "a short release shows nothing"
[ "$(field "$tmp/short.jsonl" 90 .bow.misfire)" = 0 ] || fail "the sign never ends"
printf '40 mouse move 500 200\n41 mouse down left\n80 mouse up left\n' >"$tmp/long.txt"
play "$tmp/long.jsonl" --level 1 --input "$tmp/long.txt" --frames 81
[ "$(field "$tmp/long.jsonl" 80 '[.bow.misfire, ([.arrows[] | select(.exists)] | length)]')" = '[0,1]' ] ||
    fail "a held release: $(field "$tmp/long.jsonl" 80 '[.bow.misfire, .arrows]')"

# 7. A broken records file: one warning, no records, and it stays as it is until a win.
printf 'level1.best = soon\n' >"$tmp/broken.txt"
play "$tmp/broken.jsonl" --input "$tmp/select.txt" --frames 40 --records "$tmp/broken.txt"
[ "$(grep -c . "$tmp/broken.jsonl.err")" = 1 ] &&
    grep -q "warning: $tmp/broken.txt: line 1: level1.best 'soon' is not a number of updates; starting with no records" "$tmp/broken.jsonl.err" ||
    fail "a broken records file: $(cat "$tmp/broken.jsonl.err")"
[ "$(field "$tmp/broken.jsonl" 40 .best)" = "[null,null,null]" ] || fail "a broken file still gave records"
[ "$(cat "$tmp/broken.txt")" = "level1.best = soon" ] || fail "the broken file was changed"
play "$tmp/rewin.jsonl" --level 1 --input "$win" --frames 20000 --records "$tmp/broken.txt"
grep -qx "level1.best = $best" "$tmp/broken.txt" || fail "a win did not replace the broken file"

# 8. A headless run without --records touches no records (nor any file of the player's).
play "$tmp/plain.jsonl" --level 1 --input "$win" --frames 20000
[ -z "$(find "$HOME" -mindepth 1)" ] || fail "a headless run wrote $(find "$HOME" -mindepth 1)"
echo "records: all good"
