#!/bin/bash
# `korvessa MAP.tmx`, a map's path as the only argument (how a file manager opens a map with the
# installed game), plays that map in a window as --map does: the window shows the map's sky and
# floor, not the title menu. Under Xvfb.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
here=$(cd "$(dirname "$0")/.." && pwd)
. "$(dirname "$0")/support/need.sh"
. "$(dirname "$0")/support/xvfb.sh"
need Xvfb xdotool convert import
tmp=$(mktemp -d)
gpid=
cleanup() {
    [ -n "$gpid" ] && kill "$gpid" 2> /dev/null && wait "$gpid" 2> /dev/null
    xvfb_stop
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {
    for _ in $(seq 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

xvfb_start 1024x768x24 "$tmp" || exit 1
export XDG_CONFIG_HOME="$tmp/config"
xdotool mousemove 1023 767

# The map's path alone; a copy with a name of its own, as a file manager passes it.
sed 's|\.\./watch/tiles\.png|'"$here"'/fixtures/watch/tiles.png|' "$here/fixtures/backdrop/bare.tmx" \
    > "$tmp/My Level.tmx"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" "$tmp/My Level.tmx" > "$tmp/out" 2> "$tmp/err" &
gpid=$!

find_window() { xdotool search --name '^Korvessa$' > "$tmp/win" 2> /dev/null; }
wait_for find_window || fail "no window titled Korvessa appeared: $(cat "$tmp/err")"
win=$(head -n 1 "$tmp/win")
# The map's sky (#102030) high up, its floor (the first tile, red) along the bottom.
shows_map() {
    import -window "$win" "$tmp/shot.png" 2> /dev/null || return 1
    [ "$(convert "$tmp/shot.png" -format '%[hex:p{320,100}]' info: 2> /dev/null)" = "102030" ] &&
        [ "$(convert "$tmp/shot.png" -format '%[hex:p{320,472}]' info: 2> /dev/null)" = "C82828" ]
}
wait_for shows_map ||
    fail "the window does not show the map (at (320, 100): $(convert "$tmp/shot.png" -format '%[hex:p{320,100}]' info: 2>&1)); $(cat "$tmp/err")"
kill -0 "$gpid" 2> /dev/null || fail "the game ended: $(cat "$tmp/err")"
echo "ok"
