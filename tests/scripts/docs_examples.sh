#!/bin/bash
# The example input script in docs/input-scripts.md is a valid script, and replaying it does what
# its comments say (it reaches the play state and looses an arrow).
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
docs="$(cd "$(dirname "$0")/../../docs" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The first fenced block after the "## Example" heading.
awk '/^## Example/{f=1; next} f && /^```/{c++; next} f && c == 1 {print}' \
    "$docs/input-scripts.md" > "$tmp/example.txt"
[ -s "$tmp/example.txt" ] || fail "no example found in docs/input-scripts.md"
"$game" --headless --frames 300 --input "$tmp/example.txt" --trace "$tmp/t.jsonl" 2> "$tmp/err" ||
    fail "the documented example failed: $(cat "$tmp/err")"
# It ends itself with its quit line.
last=$(tail -1 "$tmp/example.txt" | awk '{print $1}')
[ "$(wc -l < "$tmp/t.jsonl")" -eq "$last" ] || fail "the run did not stop at the example's quit"
grep -q '"state":"PlayState"' "$tmp/t.jsonl" || fail "the example never reached the play state"
grep -q 'bow_release' "$tmp/t.jsonl" || fail "the example loosed no arrow"
echo "ok"
