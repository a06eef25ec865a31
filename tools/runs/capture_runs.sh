#!/bin/bash
# Replays every recorded run (tests/runs/ and tests/runs/faults/) headless with seed 1 and keeps
# its trace and pictures (updates 1 and 2, then every 37th) in one folder, so two builds can be
# compared byte for byte: capture with each, then `diff -r` the two folders.
# Usage: tools/runs/capture_runs.sh path/to/korvessa OUT_DIR
set -u
game=$1
out=$2
runs=$(cd "$(dirname "$0")/../../tests/runs" && pwd)
mkdir -p "$out"
for script in "$runs"/*.txt "$runs"/faults/*.txt; do
    name=$(basename "$(dirname "$script")")_$(basename "$script" .txt)
    level=0
    case $name in *level1*) level=1 ;; *level2*) level=2 ;; *level3*) level=3 ;; esac
    args=(--headless --seed 1 --input "$script" --frames 6000 --trace "$out/$name.jsonl")
    [ "$level" -gt 0 ] && args+=(--level "$level")
    shots=(--screenshot "1:$out/$name-1.png" --screenshot "2:$out/$name-2.png")
    for ((f = 37; f < 6000; f += 37)); do shots+=(--screenshot "$f:$out/$name-$f.png"); done
    "$game" "${args[@]}" "${shots[@]}" >"$out/$name.out" 2>"$out/$name.err"
    echo "exit $?" >>"$out/$name.out"
done
