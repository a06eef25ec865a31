#!/bin/bash
# The same run twice (and the same input script and seed twice) gives byte-identical traces.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$game" --headless --frames 120 --trace "$tmp/a.jsonl" || fail "first run exited with $?"
"$game" --headless --frames 120 --trace "$tmp/b.jsonl" || fail "second run exited with $?"
[ "$(wc -l < "$tmp/a.jsonl")" -eq 120 ] || fail "expected 120 trace lines, got $(wc -l < "$tmp/a.jsonl")"
cmp -s "$tmp/a.jsonl" "$tmp/b.jsonl" || fail "two plain runs gave different traces"
head -1 "$tmp/a.jsonl" | grep -q '^{"frame":1,' || fail "first line is not frame 1"
tail -1 "$tmp/a.jsonl" | grep -q '^{"frame":120,' || fail "last line is not frame 120"

cat > "$tmp/input.txt" <<'SCRIPT'
# move the pointer, type a little, then use a pad
1 mouse move 123 45
3 key down D
9 key up D
20 pad connect
21 pad axis RIGHT_X 0.8
21 pad axis RIGHT_Y -0.4
25 pad down A
26 pad up A
30 pad axis RIGHT_X 0
30 pad axis RIGHT_Y 0
40 mouse move 300 200
SCRIPT
for run in c d; do
    "$game" --headless --frames 60 --seed 99 --input "$tmp/input.txt" --trace "$tmp/$run.jsonl" ||
        fail "scripted run $run exited with $?"
done
[ "$(wc -l < "$tmp/c.jsonl")" -eq 60 ] || fail "expected 60 scripted trace lines"
cmp -s "$tmp/c.jsonl" "$tmp/d.jsonl" || fail "two scripted runs gave different traces"
# Frame 1's events come before update 1.
head -1 "$tmp/c.jsonl" | grep -q '"screenX":123,"screenY":45' || fail "mouse move of frame 1 not seen in update 1"
# The pad push of frame 21 switches to the gamepad and sets the aim.
sed -n 21p "$tmp/c.jsonl" | grep -q '"usingGamepad":true' || fail "stick push did not switch to the gamepad"
sed -n 20p "$tmp/c.jsonl" | grep -q '"aimAngle":null' || fail "aim set before the stick was pushed"
# With the stick let go, the mouse move of frame 40 switches back and shows the cursor.
sed -n 39p "$tmp/c.jsonl" | grep -q '"usingGamepad":true' || fail "letting the stick go switched away from the gamepad"
sed -n 40p "$tmp/c.jsonl" | grep -q '"visible":true},"usingGamepad":false' || fail "mouse did not switch back"
echo "ok"
