#!/bin/bash
# An install into a fresh prefix is complete and runs from there: the game in bin/, its data in
# share/korvessa/ (found from the executable's own folder), the menu entry and the icon. Without
# its data folder the installed game stops with one line naming what is missing.
# $1 = the korvessa executable, $2 = the build folder.
set -u
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" > "$tmp/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$tmp/install.log")"
game="$tmp/prefix/bin/korvessa"
. "$(dirname "$0")/support/installed_game.sh"
check_installed "$tmp/prefix"

# Its data folder gone, it stops at once, naming the manifest it looked for.
rm -rf "$tmp/prefix/share/korvessa"
(cd / && "$game" --headless --frames 30) 2> "$tmp/err"
code=$?
[ "$code" -eq 1 ] || fail "without share/korvessa: exit code $code, expected 1"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "without share/korvessa: expected one line, got: $(cat "$tmp/err")"
grep -q "^korvessa: error: .*share/korvessa/manifest/default.json: file not found$" "$tmp/err" ||
    fail "without share/korvessa: message was: $(cat "$tmp/err")"
echo "ok"
