#!/bin/bash
# Hostile files around the game: input scripts that are devices, pipes, folders, loops of links,
# huge or not text; a manifest or controller mapping file that is a FIFO; outputs on a full disk
# or in a folder that cannot be written; player paths under a folder named assets/; no display.
# Every case must end at once (a `timeout` guard turns a hang into a failure) with its exit code
# and exactly the one expected line on stderr, in under 200 MB (max RSS, release build).
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$(realpath "$1")
build=$(realpath "$2")
fixtures=$(cd "$(dirname "$0")/../fixtures/play" && pwd)
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp" 2> /dev/null; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/need.sh"
need python3 jq /usr/bin/time
failures=0

# A sanitizer build maps shadow memory far past any real use: its memory is not judged here.
memory_cap_kb=$((200 * 1024))
grep -q "fsanitize" "$build/CMakeCache.txt" 2> /dev/null && memory_cap_kb=""

# A folder that cannot be written must be one for the game too: root writes anywhere, so as root
# the game is run as nobody for those cases.
as_player=""
if [ "$(id -u)" -eq 0 ]; then
    as_player="setpriv --reuid=65534 --regid=65534 --clear-groups --"
fi

# A copy of the game whose data folder the cases may spoil (the images and sounds are shared).
inst=$tmp/inst
mkdir -p "$inst/manifest"
cp "$game" "$inst/korvessa"
ln -s "$build/assets" "$inst/assets"
cp "$build/manifest/default.json" "$inst/manifest/default.json"
cp "$build/korvessa.png" "$inst/korvessa.png"

# png_garbage FILE: a PNG whose chunks and CRCs are right but whose pixel data is not zlib.
png_garbage() {
    python3 - "$1" << 'PY'
import struct, sys, zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n"
    + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 16, 8, 6, 0, 0, 0))
    + chunk(b"IDAT", b"these bytes are no zlib stream") + chunk(b"IEND", b""))
PY
}

# matches TEXT LINE: LINE with a * is a pattern in which only * is special; otherwise exact.
matches() {
    if [[ $2 != *"*"* ]]; then
        [ "$1" = "$2" ]
        return
    fi
    local rest=$1 part first=1
    local IFS=$'\x01'
    # Each piece between the stars must come next, in order; the first at the start, the last
    # at the end.
    local pieces=()
    local pattern=$2
    while [[ $pattern == *"*"* ]]; do
        pieces+=("${pattern%%\**}")
        pattern=${pattern#*\*}
    done
    pieces+=("$pattern")
    local n=${#pieces[@]} i
    for ((i = 0; i < n; i++)); do
        part=${pieces[i]}
        if [ "$first" -eq 1 ]; then
            [[ $rest == "$part"* ]] || return 1
            rest=${rest:${#part}}
            first=0
        elif [ "$i" -eq $((n - 1)) ]; then
            [[ $rest == *"$part" ]] || return 1
        else
            [[ $rest == *"$part"* ]] || return 1
            rest=${rest#*"$part"}
        fi
    done
}

# row NAME SETUP CODE LINE COMMAND [CHECK]
#   SETUP   shell run in the case's own (current) folder before the command
#   CODE    the exit code expected
#   LINE    the one stderr line expected (a bash pattern: * matches anything), "" for none
#   COMMAND the command line, $game being the game ($inst/korvessa: the copy with spoilable data)
#   CHECK   shell run afterwards that must succeed (e.g. the player's file is where it should be)
row() {
    local name=$1 setup=$2 code=$3 line=$4 command=$5 check=${6:-}
    local dir=$tmp/cases/$name
    mkdir -p "$dir"
    (
        cd "$dir" || exit 99
        eval "$setup" || { echo "setup failed" > err; exit 98; }
        eval "timeout -k 5 20 /usr/bin/time -q -f %M -o rss $command" > out 2> err
    )
    local got=$?
    local why=""
    local err
    err=$(grep -v "^Command exited with non-zero status" "$dir/err")
    if [ "$got" -eq 124 ] || [ "$got" -eq 137 ]; then
        why="it hung (stopped by the timeout)"
    elif [ "$got" -ne "$code" ]; then
        why="exit code $got, expected $code"
    elif [ -z "$line" ] && [ -n "$err" ]; then
        why="expected nothing on stderr"
    elif [ -n "$line" ] && { [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ] || ! matches "$err" "$line"; }; then
        why="expected the one line '$line'"
    elif [ -n "$memory_cap_kb" ] && [ "$(tail -1 "$dir/rss")" -gt "$memory_cap_kb" ]; then
        why="used $(tail -1 "$dir/rss") KB, more than $memory_cap_kb KB"
    elif [ -n "$check" ] && ! (cd "$dir" && eval "$check"); then
        why="the check '$check' failed"
    fi
    if [ -n "$why" ]; then
        echo "FAIL: $name: $why; stderr: $(cat -v "$dir/err")" >&2
        failures=$((failures + 1))
    else
        echo "ok: $name: ${err:-(no message)}"
    fi
}

E="korvessa: error:"
W="korvessa: warning:"
run="\$game --headless --frames 5"
bad_pipe="<(printf '1 key down NOPE\\n')"

# Input scripts the player names: read from files and pipes under a 16 MB cap, refused otherwise.
row input_dev_zero "" 2 "$E /dev/zero: is larger than the 16 MB an input script may be" \
    "$run --input /dev/zero"
row input_pipe_endless "" 2 "$E /dev/fd/*: is larger than the 16 MB an input script may be" \
    "$run --input <(cat /dev/zero)"
row input_pipe_read "" 2 "$E /dev/fd/*:1: unknown key 'NOPE'" "$run --input $bad_pipe"
row input_pipe_plays "" 0 "" "\$game --headless --frames 50 --input <(printf '3 quit\\n') --trace t.jsonl" \
    '[ "$(wc -l < t.jsonl)" -eq 3 ]'
row input_fifo_no_writer "mkfifo script.txt" 0 "" "$run --input script.txt"
row input_folder "mkdir script.txt" 2 "$E script.txt: is a directory" "$run --input script.txt"
row input_missing "" 2 "$E script.txt: file not found" "$run --input script.txt"
row input_link_loop "ln -s a b && ln -s b a" 2 "$E a: is a loop of links" "$run --input a"
row input_huge "truncate -s 17M big.txt" 2 \
    "$E big.txt: is larger than the 16 MB an input script may be" "$run --input big.txt"
row input_not_text "printf '1 key down A\\n\\0\\0\\0\\n' > s.txt" 2 \
    "$E s.txt: is not a text file (a NUL byte on line 2)" "$run --input s.txt"
row input_bom "printf '\\357\\273\\277# saved with a BOM\\n2 key down NOPE\\n' > s.txt" 2 \
    "$E s.txt:2: unknown key 'NOPE'" "$run --input s.txt"
row input_bom_plays "printf '\\357\\273\\2773 quit\\n' > s.txt" 0 "" \
    "\$game --headless --frames 50 --input s.txt --trace t.jsonl" '[ "$(wc -l < t.jsonl)" -eq 3 ]'
row input_long_word "python3 -c \"print('1 key down ' + 'A' * 10000000)\" > s.txt" 2 \
    "$E s.txt:1: unknown key '$(printf 'A%.0s' {1..64})...'" "$run --input s.txt"
row input_escape "printf '1 key down \\033[2J\\033]0;owned\\007\\n' > s.txt" 2 \
    "$E s.txt:1: unknown key '\\x1b[2J\\x1b]0;owned\\x07'" "$run --input s.txt"

# Outputs: every write checked, one line and exit code 1 when the disk says no.
# A run of a hundred million updates: the first failed write ends it (else the timeout would).
endless="\$game --headless --frames 100000000"
row record_full_disk "" 1 "$E /dev/full: could not write the whole recording (No space left on device)" \
    "$endless --record /dev/full"
row trace_full_disk "" 1 "$E /dev/full: could not write the whole trace (No space left on device)" \
    "$endless --trace /dev/full"
row trace_fifo_no_reader "mkfifo t.jsonl" 1 "$E t.jsonl: cannot write the trace (No such device or address)" \
    "$run --trace t.jsonl"
row screenshot_fifo_no_reader "mkfifo s.png" 1 \
    "$E s.png: cannot save the screenshot (No such device or address)" "$run --screenshot 2:s.png"
row screenshot_full_disk "" 1 "$E /dev/full: cannot save the screenshot (No space left on device)" \
    "$run --screenshot 2:/dev/full"
row trace_read_only_folder "mkdir ro && chmod 555 ro" 1 \
    "$E ro/t.jsonl: cannot write the trace (Permission denied)" \
    "$as_player $run --trace ro/t.jsonl" '[ ! -e ro/t.jsonl ]'
row record_read_only_folder "mkdir ro && chmod 555 ro" 1 \
    "$E ro/r.txt: cannot write the recording (Permission denied)" "$as_player $run --record ro/r.txt"
row screenshot_read_only_folder "mkdir ro && chmod 555 ro" 1 \
    "$E ro/s.png: cannot save the screenshot (Permission denied)" \
    "$as_player $run --screenshot 2:ro/s.png" '[ ! -e ro/s.png ]'

# Player paths are relative to the current folder, even under a folder named assets/.
player_map="mkdir -p assets/maps && cp '$fixtures/moat.tmx' assets/maps/mine.tmx && cp '$fixtures/tiles.png' assets/maps/"
row player_map_under_assets "$player_map" 0 "" "$run --map assets/maps/mine.tmx"
row player_map_dot_assets "$player_map" 0 "" "$run --map ./assets/maps/mine.tmx"
row player_map_checked "$player_map" 1 "" "\$game --check-map assets/maps/mine.tmx" \
    'grep -q "^./assets/maps/mine.tmx: no \"crown\" object" out'
row player_map_sheet_missing "$player_map && rm assets/maps/tiles.png" 1 \
    "$E ./assets/maps/mine.tmx: its tile sheet \"tiles.png\" not found (looked for ./assets/maps/tiles.png)" \
    "$run --map assets/maps/mine.tmx"
row player_outputs_under_assets "mkdir assets && printf '2 key down A\\n' > assets/in.txt" 0 "" \
    "$run --input assets/in.txt --record assets/r.txt --trace assets/t.jsonl --screenshot 3:assets/s.png" \
    '[ -s assets/r.txt ] && [ "$(wc -l < assets/t.jsonl)" -eq 5 ] && [ -s assets/s.png ]'
row tile_sheet_garbage "cp '$fixtures/moat.tmx' map.tmx && png_garbage tiles.png" 1 \
    "$E tiles.png: *" "$run --map map.tmx"

# Files the game finds for itself: only regular files, never blocking.
manifest=$inst/manifest/default.json
keep_manifest="cp '$manifest' '$tmp/manifest.json' && rm '$manifest'"
put_back="cp '$tmp/manifest.json' '$manifest'"
row manifest_fifo "$keep_manifest && mkfifo '$manifest'" 1 "$E $manifest: is not a regular file" \
    "$inst/korvessa --headless --frames 5; s=\$?; rm '$manifest'; $put_back; exit \$s"
row manifest_folder "$keep_manifest && mkdir '$manifest'" 1 "$E $manifest: is a directory" \
    "$inst/korvessa --headless --frames 5; s=\$?; rmdir '$manifest'; $put_back; exit \$s"
row manifest_link_loop "$keep_manifest && ln -s '$manifest' '$manifest'" 1 \
    "$E $manifest: is a loop of links" \
    "$inst/korvessa --headless --frames 5; s=\$?; rm '$manifest'; $put_back; exit \$s"
row manifest_huge "$keep_manifest && truncate -s 2M '$manifest'" 1 \
    "$E $manifest: is larger than the 1 MB the asset manifest may be" \
    "$inst/korvessa --headless --frames 5; s=\$?; rm '$manifest'; $put_back; exit \$s"
# The controller mapping files are read when a window opens: SDL's offscreen driver, asked for.
# Its GL libraries are unloaded before a sanitizer build's leak check, which then reports blocks
# of modules no suppression can name (none of ours): leaks are not judged in these runs.
window="SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME=\$PWD/data"
window="$window ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0"
row controllers_fifo_beside "mkfifo '$inst/gamecontrollerdb.txt'" 0 \
    "$W $inst/gamecontrollerdb.txt: is not a regular file" \
    "env $window $inst/korvessa --frames 5; s=\$?; rm '$inst/gamecontrollerdb.txt'; exit \$s"
row controllers_fifo_player "mkdir -p data/korvessa && mkfifo data/korvessa/gamecontrollerdb.txt" 0 \
    "$W */data/korvessa/gamecontrollerdb.txt: is not a regular file" "env $window \$game --frames 5"
row controllers_huge_player "mkdir -p data/korvessa && truncate -s 5M data/korvessa/gamecontrollerdb.txt" 0 \
    "$W */data/korvessa/gamecontrollerdb.txt: is larger than the 4 MB a controller mapping file may be" \
    "env $window \$game --frames 5"

# No display: our line alone, none of the display libraries' own before it.
no_display="env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u SDL_VIDEODRIVER"
row no_display_bad_runtime_dir "" 1 "$E no display available (*); run with --headless or set DISPLAY" \
    "$no_display XDG_RUNTIME_DIR=/nonexistent \$game --frames 5"
row no_display_no_runtime_dir "" 1 "$E no display available (*); run with --headless or set DISPLAY" \
    "$no_display -u XDG_RUNTIME_DIR \$game --frames 5"

# A headless run killed at any moment leaves a trace of whole lines only.
dir=$tmp/cases/killed && mkdir -p "$dir"
"$game" --headless --frames 100000000 --trace "$dir/t.jsonl" 2> "$dir/err" &
pid=$!
# Waits for the trace to hold a good many lines (guarded: a run that writes nothing fails).
timeout 20 bash -c "until [ \"\$(stat -c %s '$dir/t.jsonl' 2> /dev/null || echo 0)\" -gt 2000000 ]; do :; done"
waited=$?
kill -KILL "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
if [ "$waited" -ne 0 ]; then
    echo "FAIL: killed: the trace never grew: $(cat "$dir/err")" >&2
    failures=$((failures + 1))
elif [ "$(tail -c 1 "$dir/t.jsonl" | od -An -c | tr -d ' ')" != '\n' ] ||
    ! tail -1 "$dir/t.jsonl" | jq -e .frame > /dev/null; then
    echo "FAIL: killed: the trace's last line is cut: $(tail -c 200 "$dir/t.jsonl")" >&2
    failures=$((failures + 1))
else
    echo "ok: killed: the trace ends on a whole line after $(wc -l < "$dir/t.jsonl") lines"
fi

[ "$failures" -eq 0 ] || fail "$failures hostile input cases failed"
echo "ok"
