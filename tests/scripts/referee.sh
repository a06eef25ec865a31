#!/bin/bash
# The referee (--referee FILE): a broken world ends the run with exit code 3 and one line naming
# the update, the rule and the objects; FILE then holds the input up to that update, and playing
# it back finds the same fault at the same update.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
fixtures=$(cd "$(dirname "$0")/../fixtures/play" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A map maker's mistake the referee catches: a guard standing inside the ground.
printf '1 key down D\n1 mouse move 100 100\n2 key up D\n40 key down SPACE\n300 quit\n' > "$tmp/in.txt"
"$game" --headless --map "$fixtures/guard_in_wall.tmx" --input "$tmp/in.txt" \
    --referee "$tmp/replay.txt" --frames 400 > "$tmp/out" 2> "$tmp/err"
code=$?
[ "$code" -eq 3 ] || fail "a fault exited with $code, expected 3: $(cat "$tmp/err")"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "more than one line on stderr: $(cat "$tmp/err")"
line=$(cat "$tmp/err")
case "$line" in
    "korvessa: error: referee: update 1: inside something solid: guard 0 at "*) ;;
    *) fail "unexpected fault line: $line" ;;
esac
[ -f "$tmp/replay.txt" ] || fail "no replay script was written"
[ ! -e "$tmp/replay.txt.part" ] || fail "the scratch recording was left behind"
# Cut after the faulting update: only update 1's events are in it.
grep -v '^#' "$tmp/replay.txt" | awk '$1 != 1 { bad = 1 } END { exit bad }' ||
    fail "the replay holds events after the fault: $(cat "$tmp/replay.txt")"
[ "$(grep -vc '^#' "$tmp/replay.txt")" -eq 2 ] || fail "update 1's two events are not all there"

# The script replays the fault.
"$game" --headless --map "$fixtures/guard_in_wall.tmx" --input "$tmp/replay.txt" \
    --referee "$tmp/again.txt" --frames 10 > "$tmp/out" 2> "$tmp/err2"
code=$?
[ "$code" -eq 3 ] || fail "the replay exited with $code, expected 3"
[ "$(cat "$tmp/err2")" = "$line" ] || fail "the replay found '$(cat "$tmp/err2")', not '$line'"

# A clean run exits 0 and leaves no script; a missing file name is a usage error.
"$game" --headless --map "$fixtures/moat.tmx" --referee "$tmp/clean.txt" --frames 120 ||
    fail "a clean run exited with $?"
[ ! -e "$tmp/clean.txt" ] && [ ! -e "$tmp/clean.txt.part" ] || fail "a clean run left a script"
"$game" --headless --referee > /dev/null 2> "$tmp/err3"
[ $? -eq 2 ] || fail "--referee without a file is not a usage error"
grep -q -- "--referee needs a file name" "$tmp/err3" || fail "no clear usage line: $(cat "$tmp/err3")"
echo "referee: fault at update 1 replayed exactly"
