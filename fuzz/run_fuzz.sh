#!/usr/bin/env bash
# Builds the fuzzers with clang (build-fuzz/) and runs each for N seconds (default 60) on a fresh
# copy of its seed corpus. A crash, sanitizer report, leak, timeout or memory blow-up
# makes the script fail; the input that caused it is left in build-fuzz/fuzz-work/<target>/artifacts/.
#   bash fuzz/run_fuzz.sh [seconds]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVESSA_FUZZ=ON -DKORVESSA_TESTS=OFF -DKORVESSA_BENCH=OFF >/dev/null
# One line per target: its name, its seed corpus under fuzz/corpus/, its dictionary.
targets=(
  "fuzz_tiled tiled tmx.dict"
  "fuzz_level_map level_map tmx.dict"
)

for entry in "${targets[@]}"; do
  read -r target corpus dict <<< "$entry"
  cmake --build "$build" --target "$target"
  work="$build/fuzz-work/$target"
  rm -rf "$work/corpus"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$root"/fuzz/corpus/"$corpus"/* "$work/corpus/"

  echo "Fuzzing $target for ${seconds}s"
  "$build/fuzz/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -dict="$root/fuzz/$dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
    "$work/corpus"
done
