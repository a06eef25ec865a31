#!/bin/bash
# Sounds whose MP3 frame headers are right but whose frames are garbage: the decoder inside the
# mixer complains about every frame on standard error for as long as such a file plays. With a
# real (dummy) audio device the game plays a level for a second; each damaged file gives one
# warning line of ours and plays silently, and not a single line of the decoder's reaches
# standard error. The shipped sounds decode cleanly and give no line at all.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/need.sh"
need python3

. "$(dirname "$0")/support/build_tree.sh"
copy_build_tree "$game" "$build" "$tmp/install"

# garbage FILE: 300 MPEG-1 layer III frame headers (128 kbit/s, 44.1 kHz), each followed by
# the rest of its 417-byte frame in seeded noise.
garbage() {
    python3 - "$1" << 'PY'
import random, sys
random.seed(7)
frame = lambda: bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(random.getrandbits(8) for _ in range(413))
open(sys.argv[1], "wb").write(b"".join(frame() for _ in range(300)))
PY
}

# play EXPECTED...: a second of level 1 with sound; standard error must be exactly these lines.
play() {
    (cd "$tmp" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
        "$tmp/install/korvessa" --level 1 --frames 60) > "$tmp/out" 2> "$tmp/err"
    local code=$?
    [ "$code" -eq 0 ] || fail "exit code $code: $(head -3 "$tmp/err")"
    printf '%s\n' "$@" | sed '/^$/d' > "$tmp/want"
    diff "$tmp/want" "$tmp/err" > "$tmp/diff" ||
        fail "standard error differs ($(wc -l < "$tmp/err") lines): $(head -5 "$tmp/diff")"
}

play ""

damaged="damaged: the decoder finds broken frames in it"
for row in "music.mp3|cannot stream" "enemy_hey.mp3|cannot decode"; do
    file=${row%%|*}
    what=${row#*|}
    cp "$tmp/install/assets/sounds/$file" "$tmp/saved"
    garbage "$tmp/install/assets/sounds/$file"
    play "korvessa: warning: assets/sounds/$file: $what ($damaged); playing silently"
    mv "$tmp/saved" "$tmp/install/assets/sounds/$file"
    echo "$file: one warning, no decoder line"
done
