#!/bin/bash
# The game finds its data beside its own executable, and a missing required file stops start-up
# with exit code 1 and the file named.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/support/build_tree.sh"
copy_build_tree "$game" "$build" "$tmp/install"

# Started from another folder, the copy still finds its data.
(cd / && "$tmp/install/korvessa" --headless --frames 5) 2> "$tmp/err" ||
    fail "the intact copy failed to start: $(cat "$tmp/err")"

# A catalogue-only file may be missing.
rm "$tmp/install/assets/images/rack.png"
(cd / && "$tmp/install/korvessa" --headless --frames 5) 2> "$tmp/err" ||
    fail "a missing catalogue-only file stopped start-up: $(cat "$tmp/err")"

for file in assets/images/cursor.png assets/sounds/win.mp3 assets/maps/level3/level3_map.tmx; do
    mv "$tmp/install/$file" "$tmp/saved"
    (cd / && "$tmp/install/korvessa" --headless --frames 5) 2> "$tmp/err"
    code=$?
    mv "$tmp/saved" "$tmp/install/$file"
    [ "$code" -eq 1 ] || fail "missing $file: exit code $code, expected 1"
    [ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "missing $file: expected one line, got: $(cat "$tmp/err")"
    grep -q "^korvessa: error: $file: file not found$" "$tmp/err" ||
        fail "missing $file: message was: $(cat "$tmp/err")"
done

# A file that is there but broken is named too.
printf 'not an image' > "$tmp/install/assets/images/player.png"
(cd / && "$tmp/install/korvessa" --headless --frames 5) 2> "$tmp/err"
code=$?
[ "$code" -eq 1 ] || fail "broken player.png: exit code $code, expected 1"
grep -q "^korvessa: error: assets/images/player.png: cannot decode image" "$tmp/err" ||
    fail "broken player.png: message was: $(cat "$tmp/err")"
echo "ok"
