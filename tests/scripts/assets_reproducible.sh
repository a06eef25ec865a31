#!/usr/bin/env bash
# `make assets` is reproducible: the art and map generators, run twice into scratch folders, write
# the same bytes both times, and the same bytes as the files committed under assets/ and data/.
# The map generator has the game check every map it writes.
# Usage: assets_reproducible.sh KORVESSA_EXECUTABLE BUILD_DIR
set -u
export KORVESSA="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(git -C "$here" rev-parse --show-toplevel 2>/dev/null || (cd "$here/../.." && pwd))"
py=/usr/bin/python3
. "$here/support/need.sh"
need_python PIL numpy
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for run in one two; do
    for gen in tools/art/make_art.py tools/maps/make_maps.py; do
        if ! "$py" "$src/$gen" "$scratch/$run" >"$scratch/$run.log" 2>&1; then
            echo "assets_reproducible: $gen failed:"
            cat "$scratch/$run.log"
            exit 1
        fi
    done
done
status=0
count=0
while IFS= read -r -d '' file; do
    rel="${file#"$scratch/one/"}"
    count=$((count + 1))
    if ! cmp -s "$file" "$scratch/two/$rel"; then
        echo "assets_reproducible: $rel differs between two runs"
        status=1
    fi
    if ! cmp -s "$file" "$src/$rel"; then
        echo "assets_reproducible: $rel differs from the committed file (run make assets)"
        status=1
    fi
done < <(find "$scratch/one" -type f -print0 | sort -z)
if [ "$count" -eq 0 ]; then
    echo "assets_reproducible: the generators wrote nothing"
    exit 1
fi
[ "$status" -eq 0 ] && echo "assets_reproducible: $count files, identical on every run and to the committed ones"
exit "$status"
