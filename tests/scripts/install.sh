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
for f in bin/korvessa share/korvessa/manifest/default.json \
         share/korvessa/assets/maps/level1/level1_map.tmx share/korvessa/assets/images/cursor.png \
         share/applications/korvessa.desktop share/icons/hicolor/64x64/apps/korvessa.png; do
    [ -f "$tmp/prefix/$f" ] || fail "the install has no $f"
done
[ -x "$game" ] || fail "the installed game is not executable"
grep -q '^Exec=korvessa$' "$tmp/prefix/share/applications/korvessa.desktop" ||
    fail "the menu entry does not start korvessa"
grep -q '^Icon=korvessa$' "$tmp/prefix/share/applications/korvessa.desktop" ||
    fail "the menu entry does not name the icon"

# Started from elsewhere, with the build tree out of reach of its own folder, it plays.
(cd / && "$game" --headless --frames 30) 2> "$tmp/err" ||
    fail "the installed game failed to run: $(cat "$tmp/err")"
(cd / && "$game" --headless --level 3 --frames 30) 2> "$tmp/err" ||
    fail "the installed game failed to play level 3: $(cat "$tmp/err")"
(cd / && "$game" --check-map "$tmp/prefix/share/korvessa/assets/maps/level2/level2_map.tmx") \
    > "$tmp/out" 2> "$tmp/err" || fail "an installed level does not check clean: $(cat "$tmp/out" "$tmp/err")"

# Its data folder gone, it stops at once, naming the manifest it looked for.
rm -rf "$tmp/prefix/share/korvessa"
(cd / && "$game" --headless --frames 30) 2> "$tmp/err"
code=$?
[ "$code" -eq 1 ] || fail "without share/korvessa: exit code $code, expected 1"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "without share/korvessa: expected one line, got: $(cat "$tmp/err")"
grep -q "^korvessa: error: .*share/korvessa/manifest/default.json: file not found$" "$tmp/err" ||
    fail "without share/korvessa: message was: $(cat "$tmp/err")"
echo "ok"
