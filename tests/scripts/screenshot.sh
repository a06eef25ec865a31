#!/bin/bash
# --screenshot N:FILE.png saves the picture drawn after update N as a 640x480 PNG.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$game" --headless --frames 12 --screenshot 5:"$tmp/five.png" --screenshot 12:"$tmp/twelve.png" ||
    fail "run exited with $?"
for shot in five twelve; do
    f="$tmp/$shot.png"
    [ -s "$f" ] || fail "$shot.png was not written"
    # PNG signature, then the IHDR chunk: width and height as big-endian 32-bit numbers.
    [ "$(od -An -tx1 -N8 "$f" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$shot.png is not a PNG"
    size=$(od -An -tu1 -j16 -N8 "$f" | tr -s ' ' | sed 's/^ //')
    [ "$size" = "0 0 2 128 0 0 1 224" ] || fail "$shot.png is not 640x480 (IHDR bytes: $size)"
done

# A screenshot past the end of the run is not taken, and says so.
"$game" --headless --frames 3 --screenshot 50:"$tmp/late.png" 2> "$tmp/err" || fail "late run exited with $?"
[ ! -e "$tmp/late.png" ] || fail "late.png should not exist"
grep -q "late.png: not saved" "$tmp/err" || fail "no warning for the untaken screenshot"

# A screenshot that cannot be written ends the run with exit 1 and names the file.
"$game" --headless --frames 10 --screenshot 2:"$tmp/no/such/dir/x.png" 2> "$tmp/err"
code=$?
[ "$code" -eq 1 ] || fail "unwritable screenshot: exit code $code, expected 1"
grep -q "x.png: cannot save the screenshot" "$tmp/err" || fail "unwritable screenshot: $(cat "$tmp/err")"
echo "ok"
