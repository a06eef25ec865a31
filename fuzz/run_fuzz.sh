#!/usr/bin/env bash
# Builds the map-reader fuzzer with clang (build-fuzz/) and runs it for N seconds (default 60)
# on a fresh copy of the seed corpus. A crash, sanitizer report, leak, timeout or memory blow-up
# makes the script fail; the input that caused it is left in build-fuzz/fuzz-work/artifacts/.
#   bash fuzz/run_fuzz.sh [seconds]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVESSA_FUZZ=ON -DKORVESSA_TESTS=OFF -DKORVESSA_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_tiled

work="$build/fuzz-work"
rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$root"/fuzz/corpus/tiled/* "$work/corpus/"

echo "Fuzzing the map reader for ${seconds}s"
"$build/fuzz/fuzz_tiled" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict="$root/fuzz/tmx.dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
  "$work/corpus"
