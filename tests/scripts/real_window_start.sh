#!/bin/bash
# A window's start does not wait for the start-up check or the music: the first picture is shown
# while the check reads its last files. A broken shipped file found after that picture still
# stops the game with its one line and exit code 1, in a real X window (Xvfb) as headless; an
# intact copy runs its frames and quits with 0, the menu music found on the sound device's
# dummy driver.
# With no display the check still runs, and a broken file is still the one line said.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
build=$2
. "$(dirname "$0")/support/need.sh"
. "$(dirname "$0")/support/window.sh"
need Xvfb
[ -n "${KORVESSA_IN_XVFB:-}" ] || run_in_xvfb 1024x768x24 "$0" "$@"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/build_tree.sh"
copy_build_tree "$game" "$build" "$tmp/install"
export XDG_CONFIG_HOME="$tmp/config"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Mesa's software GL driver kept loaded, so that the sanitizer build can name what it keeps.
dri=$(swrast_dri)
[ -n "$dri" ] && export LD_PRELOAD=$dri

(cd / && "$tmp/install/korvessa" --frames 30 --trace "$tmp/trace.jsonl") 2> "$tmp/err" ||
    fail "the intact copy failed in a window: $(cat "$tmp/err")"
[ "$(wc -l < "$tmp/trace.jsonl")" -eq 30 ] || fail "the intact copy did not run its 30 updates"
[ ! -s "$tmp/err" ] || fail "the intact copy said: $(cat "$tmp/err")"

# The title's picture is drawn first; the check still finds what is wrong with the level music,
# the last level's map and a picture the title never shows.
for file in assets/sounds/music.mp3 assets/maps/level3/level3_map.tmx assets/images/throne.png; do
    cp "$tmp/install/$file" "$tmp/saved"
    printf 'broken' > "$tmp/install/$file"
    (cd / && "$tmp/install/korvessa" --frames 30) 2> "$tmp/err"
    code=$?
    cp "$tmp/saved" "$tmp/install/$file"
    [ "$code" -eq 1 ] || fail "broken $file in a window: exit code $code, expected 1"
    [ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "broken $file: expected one line, got: $(cat "$tmp/err")"
    grep -q "^korvessa: error: $file: " "$tmp/err" || fail "broken $file: message was: $(cat "$tmp/err")"
done

# With no display at all no window is made and nothing waits for one: the check still reads every
# file, and a broken one is the one line said.
file=assets/images/throne.png
cp "$tmp/install/$file" "$tmp/saved"
printf 'broken' > "$tmp/install/$file"
(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$tmp" \
    "$tmp/install/korvessa" --frames 30) 2> "$tmp/err"
code=$?
cp "$tmp/saved" "$tmp/install/$file"
[ "$code" -eq 1 ] || fail "broken $file without a display: exit code $code, expected 1"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "broken $file without a display: got: $(cat "$tmp/err")"
grep -q "^korvessa: error: $file: " "$tmp/err" ||
    fail "broken $file without a display: message was: $(cat "$tmp/err")"
echo "ok"
