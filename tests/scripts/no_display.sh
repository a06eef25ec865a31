#!/bin/bash
# Without a display and without --headless the game says so in one line and exits with 1,
# instead of running with a window nobody can see.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$tmp" \
    "$game" --frames 3 > "$tmp/out" 2> "$tmp/err"
code=$?
[ "$code" -eq 1 ] || fail "exit code $code, expected 1 ($(cat "$tmp/err"))"
grep "^korvessa: " "$tmp/err" > "$tmp/ours"
[ "$(wc -l < "$tmp/ours")" -eq 1 ] || fail "expected one line of ours, got: $(cat "$tmp/ours")"
grep -q "^korvessa: error: no display.*--headless" "$tmp/ours" || fail "message was: $(cat "$tmp/ours")"

# The same run headless is fine.
env -u DISPLAY -u WAYLAND_DISPLAY "$game" --headless --frames 3 2> "$tmp/err" ||
    fail "headless run failed: $(cat "$tmp/err")"
echo "ok"
