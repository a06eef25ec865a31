#!/usr/bin/env bash
# Builds the fuzzers with clang (build-fuzz/) and runs every one of them, each on a fresh copy of
# its seed corpus, sharing N seconds (default 60) between them. A crash, sanitizer report, leak,
# timeout or memory blow-up makes the script fail; the input that caused it is left in
# build-fuzz/fuzz-work/<target>/artifacts/.
#   bash fuzz/run_fuzz.sh [seconds]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

# One target a line: the fuzzer, its seed corpus (fuzz/corpus/<name>/), its own options.
targets=(
    "fuzz_tiled tiled -max_len=65536 -dict=$root/fuzz/tmx.dict"
    "fuzz_level_map level_map -max_len=65536 -dict=$root/fuzz/tmx.dict"
    "fuzz_inputscript inputscript -max_len=16384"
    "fuzz_manifest manifest -max_len=16384"
    "fuzz_controllers controllers -max_len=16384"
)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVESSA_FUZZ=ON -DKORVESSA_TESTS=OFF -DKORVESSA_BENCH=OFF >/dev/null
names=()
for target in "${targets[@]}"; do
    read -r name _ <<< "$target"
    names+=("$name")
done
cmake --build "$build" --target "${names[@]}"

# Each target gets its share of the time, at least one second.
share=$((seconds / ${#targets[@]}))
[ "$share" -ge 1 ] || share=1

for target in "${targets[@]}"; do
    read -r name corpus options <<< "$target"
    work="$build/fuzz-work/$name"
    rm -rf "$work/corpus"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp "$root"/fuzz/corpus/"$corpus"/* "$work/corpus/"
    echo "Fuzzing $name for ${share}s"
    # shellcheck disable=SC2086 # the options are words
    "$build/fuzz/$name" \
      -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 $options \
      -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
      "$work/corpus"
done
