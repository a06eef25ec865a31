#!/bin/bash
# Hostile and unplayable maps, through the real program: each row makes a map (a committed
# fixture, or one made here) and runs the map checker (`--check-map`) and play (`--headless --map
# ... --frames`) on it. Both must end with the row's exit code and, on standard error, exactly the
# row's one line (or nothing), so the checker never calls "ok" a map that play refuses. Every run
# is stopped after 60 s (a hang fails the row) and must stay under 200 MB of memory.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
fixtures=$(cd "$(dirname "$0")/../fixtures/hostile" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/need.sh"
need python3
failures=0

# A sanitizer's own shadow memory is not the game's: the memory guard is for plain builds.
max_kb=$((200 * 1024))
if grep -qa "AddressSanitizer" "$game"; then
    max_kb=0
fi

# measure OUT ERR CMD...: runs CMD with its output in OUT and ERR, and prints its exit code (124
# when stopped by the guard) and its peak memory in KB.
measure() {
    python3 - "$@" << 'PY'
import os, signal, subprocess, sys
out, err, cmd = sys.argv[1], sys.argv[2], sys.argv[3:]
with open(out, "wb") as o, open(err, "wb") as e:
    child = subprocess.Popen(cmd, stdout=o, stderr=e, stdin=subprocess.DEVNULL)
    # The guard against a hang; the row's own answer comes long before.
    timer = __import__("threading").Timer(60, lambda: child.send_signal(signal.SIGKILL))
    timer.start()
    _, status, usage = os.wait4(child.pid, 0)
    timer.cancel()
code = 124 if os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGKILL else (
    os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status))
print(code, usage.ru_maxrss)
PY
}

# png W H FILE: a valid PNG file whose header claims W x H pixels.
support=$(cd "$(dirname "$0")/../support" && pwd)
png() { python3 "$support/claiming_png.py" "$@"; }

# second_sheet PNG MAP: gives MAP a second tileset cut from PNG, its first tile used once.
second_sheet() {
    python3 - "$@" << 'PY'
import sys
sheet, path = sys.argv[1], sys.argv[2]
text = open(path).read()
tileset = (' <tileset firstgid="3" name="more" tilewidth="16" tileheight="16" tilecount="2" '
           'columns="2"><image source="%s" width="32" height="16"/></tileset>\n' % sheet)
text = text.replace(' <layer id="1"', tileset + ' <layer id="1"', 1)
open(path, "w").write(text.replace("\n1,1,1", "\n3,1,1", 1))
PY
}

# big KIND COUNT FILE: the base level with COUNT more of something, at the reader's limits.
big() {
    python3 - "$fixtures/base.tmx" "$@" << 'PY'
import sys
base, kind, count, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
text = open(base).read()
head, tail = text.split(" </objectgroup>")
with open(out, "w") as f:
    f.write(head)
    if kind == "layers":
        # Unused tile layers of 1000 x 1000 cells each: megabytes of CSV to read and keep.
        row = ",".join(["0"] * 1000)
        f.write(" </objectgroup>\n")
        for n in range(count):
            f.write(' <layer id="%d" name="extra%d" width="1000" height="1000"><data encoding="csv">'
                    % (n + 10, n))
            f.write(",\n".join([row] * 1000))
            f.write("</data></layer>\n")
        f.write(tail.lstrip("\n"))
    else:
        # Objects of a class the game ignores ("junk"), places ("torch"), or bare elements.
        for n in range(count):
            if kind == "elements":
                f.write("<object/>\n")
            else:
                f.write('<object id="%d" type="%s" x="%d" y="8"/>\n' % (n + 3, kind, n % 150))
        f.write(" </objectgroup>" + tail)
PY
}

# row NAME CODE LINE MODES SETUP: SETUP (shell code) runs in a fresh folder $d holding base.tmx
# as map.tmx and tiles.png; then each mode (check, play) runs on $d/map.tmx. LINE is the one
# expected line of standard error with DIR for the folder, "" for none.
row() {
    local name=$1 code=$2 line=$3 modes=$4 setup=$5
    local d=$tmp/$name
    mkdir -p "$d"
    cp "$fixtures/base.tmx" "$d/map.tmx"
    cp "$fixtures/tiles.png" "$d/tiles.png"
    (cd "$d" && eval "$setup") || fail "$name: could not make the case"
    local want=${line//DIR/$d}
    for mode in $modes; do
        local args
        if [ "$mode" = check ]; then
            args=(--check-map "$d/map.tmx")
        else
            args=(--headless --map "$d/map.tmx" --frames 30)
        fi
        read -r got kb < <(measure "$d/out" "$d/err" "$game" "${args[@]}")
        local err
        err=$(cat "$d/err")
        local problem=""
        if [ "$got" -eq 124 ]; then
            problem="did not end (stopped after 60 s)"
        elif [ "$got" -ne "$code" ]; then
            problem="exit code $got, expected $code"
        elif [ "$err" != "$want" ]; then
            problem="standard error was '$err', expected '$want'"
        elif [ "$max_kb" -gt 0 ] && [ "$kb" -gt "$max_kb" ]; then
            problem="used $((kb / 1024)) MB, more than $((max_kb / 1024)) MB"
        fi
        if [ -n "$problem" ]; then
            echo "FAIL: $name ($mode): $problem" >&2
            failures=$((failures + 1))
        else
            echo "$name ($mode): exit $got, $((kb / 1024)) MB: ${err:-(no message)}"
        fi
    done
}

fixture() { echo "cp '$fixtures/$1' map.tmx"; }
zone="it also marks the horse's zone, which needs a width and a height or the level cannot be won"

# --- the tile sheet: decoded under the limits every image has, never opened unless a plain file
row sheet_garbage 1 "korvessa: error: DIR/tiles.png: is not a PNG image" "check play" \
    "printf 'not a picture' > tiles.png"
row sheet_empty 1 "korvessa: error: DIR/tiles.png: is empty" "check play" ": > tiles.png"
row sheet_cut 1 \
    "korvessa: error: DIR/tiles.png: truncated: a chunk header at byte 49 is cut short" \
    "check play" "head -c 60 '$fixtures/tiles.png' > tiles.png"
row sheet_chunk_type 1 "korvessa: error: DIR/tiles.png: damaged: the chunk at byte 33 has no valid type" \
    "check play" "python3 -c \"
import struct, zlib
body = b'tE\\nX' + b'text'
open('tiles.png', 'wb').write(open('$fixtures/tiles.png', 'rb').read()[:33] + struct.pack('>I', 4) + body
                              + struct.pack('>I', zlib.crc32(body)))\""
row sheet_huge 1 \
    "korvessa: error: DIR/tiles.png: is a PNG of 23200 x 23200 pixels; images may be at most 8192 x 8192" \
    "check play" "png 23200 23200 tiles.png"
# The most pixels a picture may hold (8192 x 4096, held once: 128 MB) plays within the guard; one
# more row of them is refused before decoding.
row sheet_largest 0 "" "check play" "png 8192 4096 tiles.png full"
row sheet_most_pixels 1 \
    "korvessa: error: DIR/tiles.png: is a PNG of 8192 x 8192 pixels; images may hold at most 33554432 pixels (8192 x 4096)" \
    "check play" "png 8192 8192 tiles.png"
# Two sheets of the most pixels each, both used: the second is refused by its header, before its
# pixels are held beside the first's.
row sheets_together 1 \
    "korvessa: error: DIR/map.tmx: its tile sheets and pictures together hold more than 33554432 pixels (8192 x 4096)" \
    "check play" "png 8192 4096 tiles.png full && cp tiles.png more.png && second_sheet more.png map.tmx"
row sheet_big_file 1 "korvessa: error: DIR/tiles.png: is larger than the 64 MB an image file may be" \
    "check play" "truncate -s 65M tiles.png"
row sheet_fifo 1 "korvessa: error: DIR/tiles.png: is not a regular file" "check play" \
    "rm tiles.png && mkfifo tiles.png"
row sheet_folder 1 "korvessa: error: DIR/tiles.png: is a directory" "check play" \
    "rm tiles.png && mkdir tiles.png"
row sheet_device 1 "korvessa: error: /dev/zero: is not a regular file" "check play" \
    "sed -i 's|source=.tiles.png.|source=\"/dev/zero\"|' map.tmx"
row sheet_loop 1 "korvessa: error: DIR/tiles.png: is a loop of links" "check play" \
    "rm tiles.png && ln -s loop.png tiles.png && ln -s tiles.png loop.png"
row sheet_missing 1 \
    "korvessa: error: DIR/map.tmx: its tile sheet \"tiles.png\" not found (looked for DIR/tiles.png)" \
    "check play" "rm tiles.png"

# --- external tilesets: a .tsx that is not a plain file is named, and never opened
row tsx_missing 1 \
    "korvessa: error: DIR/map.tmx: its tileset file \"gone.tsx\" not found (looked for DIR/gone.tsx)" \
    "check play" "$(fixture tsx_missing.tmx)"
row tsx_fifo 1 \
    "korvessa: error: DIR/map.tmx: its tileset file \"gone.tsx\" is not a regular file (looked for DIR/gone.tsx)" \
    "check play" "$(fixture tsx_missing.tmx) && mkfifo gone.tsx"
row tsx_device 1 \
    "korvessa: error: DIR/map.tmx: its tileset file \"/dev/zero\" is not a regular file (looked for /dev/zero)" \
    "check play" "$(fixture tsx_missing.tmx) && sed -i 's|gone.tsx|/dev/zero|' map.tmx"
row tsx_folder 1 \
    "korvessa: error: DIR/map.tmx: its tileset file \"gone.tsx\" is a directory (looked for DIR/gone.tsx)" \
    "check play" "$(fixture tsx_missing.tmx) && mkdir gone.tsx"

# --- templates (.tx): read under the limits of a .tsx, one line naming the file when they fail
tx="sed -i 's|type=.crown.|template=\"t.tx\"|' map.tmx"
txline="korvessa: error: DIR/map.tmx: layer \"objects\": object 2: template \"t.tx\":"
row template_ok 0 "" "check play" \
    "$tx && printf '<template>\n <object type=\"crown\" width=\"16\" height=\"16\"/>\n</template>\n' > t.tx"
row template_missing 1 "$txline not found (looked for DIR/t.tx)" "check play" "$tx"
row template_folder 1 "$txline is a directory (looked for DIR/t.tx)" "check play" "$tx && mkdir t.tx"
row template_fifo 1 "$txline is not a regular file (looked for DIR/t.tx)" "check play" \
    "$tx && mkfifo t.tx"
row template_broken 1 "$txline malformed XML: Error parsing start element tag" "check play" \
    "$tx && printf '<template><object' > t.tx"
row template_not 1 "$txline not a TX template (the root element is <map>)" "check play" \
    "$tx && echo '<map/>' > t.tx"
row template_empty 1 "$txline holds no <object>" "check play" "$tx && echo '<template/>' > t.tx"
row template_huge 1 "$txline the template file is larger than 16 MB" "check play" \
    "$tx && head -c 17000000 /dev/zero > t.tx"

# --- every sheet a layer draws from, and every image layer's picture, is the map's to have
row second_sheet_missing 1 \
    "korvessa: error: DIR/map.tmx: its tile sheet \"b.png\" not found (looked for DIR/b.png)" \
    "check play" "sed -i 's|</tileset>|</tileset><tileset firstgid=\"3\" name=\"b\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"2\" columns=\"2\"><image source=\"b.png\" width=\"32\" height=\"16\"/></tileset>|; 0,/^1,1,1,1,1,1,1,1,1,1,\$/s//3,1,1,1,1,1,1,1,1,1,/' map.tmx"
row picture_missing 1 \
    "korvessa: error: DIR/map.tmx: its picture \"p.png\" not found (looked for DIR/p.png)" \
    "check play" "sed -i 's|<objectgroup|<imagelayer id=\"9\" name=\"p\"><image source=\"p.png\" width=\"8\" height=\"8\"/></imagelayer><objectgroup|' map.tmx"
row picture_device 1 "korvessa: error: /dev/zero: is not a regular file" "check play" \
    "sed -i 's|<objectgroup|<imagelayer id=\"9\" name=\"p\"><image source=\"/dev/zero\" width=\"8\" height=\"8\"/></imagelayer><objectgroup|' map.tmx"

# --- the player's object is the horse's zone: it needs an area (the one in play, the last)
row player_point 1 \
    "korvessa: error: DIR/map.tmx: object 1 (\"player\") at (16, 34) is drawn as a point; $zone" \
    "check play" "$(fixture player_point.tmx)"
row player_no_size 1 \
    "korvessa: error: DIR/map.tmx: object 1 (\"player\") at (16, 34) has no size (0 x 0 pixels); $zone" \
    "check play" "$(fixture player_no_size.tmx)"
row player_replaced 0 "" "play" "$(fixture player_no_size_replaced.tmx)"

# --- groups and infinite maps are played where Tiled shows them; part-tile shifts are refused
row group_offsets 0 "" "check play" "$(fixture group_offsets.tmx)"
row infinite 0 "" "check play" "$(fixture infinite.tmx)"
row infinite_no_cells 0 "" "play" "$(fixture infinite_no_cells.tmx)"
row group_half_tile 1 \
    "korvessa: error: DIR/map.tmx: layer \"collide\": is shifted by (8, 0) pixels (its own offset and its groups'), not a whole number of 16-pixel tiles" \
    "check play" "$(fixture group_half_tile.tmx)"

row group_far 1 \
    "korvessa: error: DIR/map.tmx: layer \"collide\": is shifted by (1e+300, 0) pixels, too far from the map" \
    "check play" "$(fixture group_half_tile.tmx) && sed -i 's/offsetx=.8./offsetx=\"1e300\"/' map.tmx"

# --- compressed layer data ends where its stream ends
row zlib_trailing 1 \
    "korvessa: error: DIR/map.tmx: layer \"collide\": zlib data has 3 bytes after the end of its stream" \
    "check play" "$(fixture zlib_trailing.tmx)"
row gzip_trailing 1 \
    "korvessa: error: DIR/map.tmx: layer \"collide\": gzip data has 3 bytes after the end of its stream" \
    "check play" "$(fixture gzip_trailing.tmx)"

# --- the map file itself
row map_fifo 1 "korvessa: error: DIR/map.tmx: is not a regular file" "check play" \
    "rm map.tmx && mkfifo map.tmx"
row map_folder 1 "korvessa: error: DIR/map.tmx: is a directory, not a map file" "check play" \
    "rm map.tmx && mkdir map.tmx"
row map_too_big 1 "korvessa: error: DIR/map.tmx: the map file is larger than 64 MB" "check play" \
    "truncate -s 65M map.tmx"

# --- scale: refused at once past a cap, played within seconds and memory below it
row many_elements 1 "korvessa: error: DIR/map.tmx: the map holds more than 1000000 XML elements" \
    "check play" "big elements 1000001 map.tmx"
row many_objects 1 \
    "korvessa: error: DIR/map.tmx: layer \"objects\": the map holds more than 100000 objects" \
    "check play" "big junk 100000 map.tmx"
row many_placed 1 \
    "korvessa: error: DIR/map.tmx: holds more than 20000 objects that the game places" \
    "check play" "big torch 20000 map.tmx"
row most_objects 0 "" "play" "big junk 99990 map.tmx"
row most_placed 0 "" "play" "big torch 19990 map.tmx"
row most_cells 0 "" "play" "big layers 15 map.tmx"

# --- control bytes from the map or its path reach the terminal escaped, from play and the checker
# alike: an escape sequence cannot retitle or clear the terminal, a newline cannot forge a line.
esc=$'\e]0;owned\a\e[2J'
row sheet_escape 1 \
    "korvessa: error: DIR/map.tmx: its tile sheet \"x?]0;owned??[2J?korvessa: error: y.png\" not found (looked for DIR/x\\x1b]0;owned\\x07\\x1b[2J\\x0akorvessa: error: y.png)" \
    "check play" "sed -i 's|source=.tiles.png.|source=\"x$esc\\&#10;korvessa: error: y.png\"|' map.tmx"
# A map in a folder whose name holds the same: the checker's own lines ("FILE: ok" and its
# warnings) are one line each, without a control byte.
d=$tmp/"dir${esc}"$'\nkorvessa: error: forged'
mkdir -p "$d"
cp "$fixtures/base.tmx" "$d/map.tmx"
cp "$fixtures/tiles.png" "$d/tiles.png"
for variant in ok warned; do
    [ "$variant" = warned ] && sed -i 's|type="crown"|type="Crown"|' "$d/map.tmx"
    "$game" --check-map "$d/map.tmx" >"$tmp/check.out" 2>"$tmp/check.err"
    lines=$(wc -l <"$tmp/check.out")
    if LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$tmp/check.out" "$tmp/check.err"; then
        echo "FAIL: check-map $variant: a control byte reached the terminal" >&2
        failures=$((failures + 1))
    elif [ "$variant" = ok ] && [ "$(cat "$tmp/check.out")" != "$tmp/dir\\x1b]0;owned\\x07\\x1b[2J\\x0akorvessa: error: forged/map.tmx: ok" ]; then
        echo "FAIL: check-map ok: printed '$(cat -v "$tmp/check.out")'" >&2
        failures=$((failures + 1))
    elif [ "$variant" = warned ] && { [ "$lines" -lt 2 ] || grep -vq '^/.*/map.tmx: ' "$tmp/check.out"; }; then
        echo "FAIL: check-map warned: printed '$(cat -v "$tmp/check.out")'" >&2
        failures=$((failures + 1))
    else
        echo "escaped path ($variant): $lines line(s): $(head -1 "$tmp/check.out")"
    fi
done

[ "$failures" -eq 0 ] || fail "$failures case(s) failed"
