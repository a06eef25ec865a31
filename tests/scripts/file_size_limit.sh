#!/bin/bash
# Under a file-size limit (ulimit -f) a write past it is an error like a full disk, not the
# SIGXFSZ that would kill the game mid-line: the run ends with exit code 1 and one line naming
# the file, and what was written holds whole lines only. The settings stay as they were.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/need.sh"
need jq
cd "$tmp" || fail "no temporary folder"
E="korvessa: error:"

# limited BYTES CMD...: runs CMD under the limit; its stderr comes back through a pipe, which the
# limit does not cut. Sets code and err.
limited() {
    local bytes=$1
    shift
    err=$(timeout 120 prlimit --fsize="$bytes" "$@" 2>&1 > /dev/null)
    code=$?
    [ "$code" -ne 124 ] || fail "$*: hung"
}

# The trace: cut at the limit, back to its last whole line.
limited 100000 "$game" --headless --frames 100000 --trace t.jsonl
[ "$code" -eq 1 ] || fail "trace: exit code $code, expected 1: $err"
[ "$err" = "$E t.jsonl: could not write the whole trace (File too large)" ] ||
    fail "trace: expected one line naming the trace, got: $err"
size=$(stat -c %s t.jsonl)
[ "$size" -gt 50000 ] && [ "$size" -le 100000 ] || fail "trace: $size bytes"
[ "$(tail -c 1 t.jsonl | od -An -c | tr -d ' ')" = '\n' ] ||
    fail "trace: the last line is cut: $(tail -c 100 t.jsonl)"
# Every line is a whole record, one update after another from the first.
jq -e -s 'length > 100 and ([.[].frame] == [range(1; length + 1)])' t.jsonl > /dev/null ||
    fail "trace: not whole lines of updates 1, 2, 3 ..."
echo "ok: trace: exit 1, $(wc -l < t.jsonl) whole lines in $size bytes, '$err'"

# The recording: the same, for a run's input written as it comes.
seq 1 4000 | awk '{ print $1, "key down", ($1 % 2 ? "A" : "B") }' > input.txt
limited 20000 "$game" --headless --frames 5000 --input input.txt --record rec.txt
[ "$code" -eq 1 ] || fail "recording: exit code $code, expected 1: $err"
[ "$err" = "$E rec.txt: could not write the whole recording (File too large)" ] ||
    fail "recording: expected one line naming the recording, got: $err"
[ "$(tail -c 1 rec.txt | od -An -c | tr -d ' ')" = '\n' ] || fail "recording: the last line is cut"
"$game" --headless --frames 1 --input rec.txt > /dev/null 2> rec.err ||
    fail "recording: what was kept does not read back: $(cat rec.err)"
echo "ok: recording: exit 1, $(wc -l < rec.txt) whole lines, '$err'"

# A screenshot: none left half-written.
limited 1000 "$game" --headless --frames 3 --screenshot 2:shot.png
[ "$code" -eq 1 ] || fail "screenshot: exit code $code, expected 1: $err"
[ "$err" = "$E shot.png: cannot save the screenshot (File too large)" ] ||
    fail "screenshot: expected one line naming the picture, got: $err"
[ ! -s shot.png ] || fail "screenshot: $(stat -c %s shot.png) bytes of a PNG left behind"
echo "ok: screenshot: exit 1, '$err'"

# The settings of a windowed run (SDL's offscreen driver): a save that does not fit is one
# warning, and the file before it stays whole.
window="SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$tmp/config"
window="$window ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0"
printf '2 key down ZERO\n3 key up ZERO\n' > mute.txt
mkdir -p config/korvessa
printf 'volume = 0.5\n' > config/korvessa/settings.txt
limited 20 env $window "$game" --frames 10 --input mute.txt
[ "$code" -eq 0 ] || fail "settings: exit code $code, expected 0: $err"
settings=$tmp/config/korvessa/settings.txt
case "$err" in
"korvessa: warning: $settings: cannot save the settings (File too large)") ;;
*) fail "settings: expected one warning naming the file, got: $err" ;;
esac
[ "$(cat "$settings")" = "volume = 0.5" ] || fail "settings: the file changed: $(cat "$settings")"
[ -z "$(ls config/korvessa | grep -v '^settings.txt$')" ] ||
    fail "settings: left behind: $(ls config/korvessa)"
echo "ok: settings: '$err', the file unchanged"
echo "ok"
