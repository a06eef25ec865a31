#!/bin/bash
# A map's tile sheet that is hostile: a small PNG claiming a huge picture, a file of another
# format named .png, a folder, a FIFO. Each ends the game with exit code 1 and one line naming
# the sheet, at once, without decoding or blocking.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
fixtures=$(cd "$(dirname "$0")/../fixtures/play" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/need.sh"
need python3

# png W H FILE: a valid PNG file whose header claims W x H pixels.
support=$(cd "$(dirname "$0")/../support" && pwd)
png() { python3 "$support/claiming_png.py" "$@"; }

# case NAME EXPECTED-WHY: plays moat.tmx with its sheet replaced by $tmp/NAME/tiles.png.
case_() {
    local name=$1 why=$2 dir=$tmp/$1
    cp "$fixtures/moat.tmx" "$dir/map.tmx"
    timeout 20 "$game" --headless --map "$dir/map.tmx" --frames 2 > "$dir/out" 2> "$dir/err"
    local code=$?
    [ "$code" -ne 124 ] || fail "$name: the game hung"
    [ "$code" -eq 1 ] || fail "$name: exit code $code, expected 1: $(cat "$dir/err")"
    [ "$(wc -l < "$dir/err")" -eq 1 ] || fail "$name: expected one line: $(cat "$dir/err")"
    local want="korvessa: error: $dir/tiles.png: $why"
    [ "$(cat "$dir/err")" = "$want" ] || fail "$name: got '$(cat "$dir/err")', expected '$want'"
    echo "$name: $(cat "$dir/err")"
}

mkdir -p "$tmp/huge" "$tmp/wide" "$tmp/empty_size" "$tmp/tga" "$tmp/folder" "$tmp/fifo"
png 23200 23200 "$tmp/huge/tiles.png"
case_ huge "is a PNG of 23200 x 23200 pixels; images may be at most 8192 x 8192"
png 16384 16 "$tmp/wide/tiles.png"
case_ wide "is a PNG of 16384 x 16 pixels; images may be at most 8192 x 8192"
png 0 16 "$tmp/empty_size/tiles.png"
case_ empty_size "is a PNG of 0 x 16 pixels, which holds no picture"
# A TGA header (uncompressed true colour, 32768 x 32768) under a .png name.
printf '\0\0\2\0\0\0\0\0\0\0\0\0\0\200\0\200\40\10' > "$tmp/tga/tiles.png"
case_ tga "is not a PNG image"
mkdir "$tmp/folder/tiles.png"
case_ folder "is a directory"
mkfifo "$tmp/fifo/tiles.png"
case_ fifo "is not a regular file"
