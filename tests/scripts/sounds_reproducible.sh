#!/usr/bin/env bash
# Regenerates every sound into a scratch folder and checks it matches the committed files
# byte for byte, so assets/sounds never drifts from the generator that claims to make it.
# Then decodes the committed files as the game's decoder does (libmpg123) and checks their
# lengths, peaks, silent edges and the music loops' seams (tools/sound/check_sounds.py).
# Usage: sounds_reproducible.sh KORVESSA_EXE BUILD_DIR  (both unused: only the repo matters)
set -u
# Without git, outside a clone, or in a checkout owned by another user (git refuses those), the
# repository is the folder two levels up.
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel 2>/dev/null ||
    (cd "$(dirname "$0")/../.." && pwd))
py=/usr/bin/python3
. "$(dirname "$0")/support/need.sh"
need lame espeak-ng
need_python numpy

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! "$py" "$root/tools/sound/make_sounds.py" --out "$scratch" >"$scratch/log.txt" 2>&1; then
    cat "$scratch/log.txt"
    echo "FAIL: tools/sound/make_sounds.py failed"
    exit 1
fi

status=0
count=0
for made in "$scratch"/*.mp3; do
    name=$(basename "$made")
    count=$((count + 1))
    if ! [ -f "$root/assets/sounds/$name" ]; then
        echo "FAIL: assets/sounds/$name is not committed"
        status=1
    elif ! cmp -s "$made" "$root/assets/sounds/$name"; then
        echo "FAIL: assets/sounds/$name differs from what the generator makes now"
        status=1
    fi
done
for kept in "$root"/assets/sounds/*.mp3; do
    if ! [ -f "$scratch/$(basename "$kept")" ]; then
        echo "FAIL: assets/sounds/$(basename "$kept") is not made by the generator"
        status=1
    fi
done
if [ "$count" -ne 13 ]; then
    echo "FAIL: the generator made $count MP3 files, expected 13"
    status=1
fi
[ "$status" -eq 0 ] && echo "ok: $count sounds regenerate byte-identically"

if ! "$py" "$root/tools/sound/check_sounds.py" --dir "$root/assets/sounds"; then
    echo "FAIL: tools/sound/check_sounds.py found a sound out of line"
    status=1
fi
exit "$status"
