#!/bin/bash
# clang-tidy, with the checks .clang-tidy lists, finds nothing in any source of ours the build
# compiles: the platform, the framework, the game, the tests, the soak runner, the benchmarks.
# $1 = the korvessa executable (unused), $2 = the build folder (its compile_commands.json).
set -u
build=$(realpath "$2")
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/need.sh"
tidy=$(command -v clang-tidy-14 || command -v clang-tidy) || need clang-tidy
need jq
db=$build/compile_commands.json
[ -f "$db" ] || fail "no $db"
[ -f "$src/.clang-tidy" ] || fail "no $src/.clang-tidy"

mapfile -t files < <(jq -r '.[].file' "$db" | grep -E "^$src/(src|tests|tools|bench|fuzz)/" | sort -u)
[ "${#files[@]}" -gt 0 ] || fail "no sources of ours in $db"
# A build by g++ carries options clang does not know; they are not the code's faults.
printf '%s\0' "${files[@]}" |
    xargs -0 -n 4 -P "${KORVESSA_TIDY_JOBS:-4}" "$tidy" -p "$build" --quiet \
        --header-filter="^($src|$build/include)/" --extra-arg=-Wno-unknown-warning-option \
        > "$tmp/out" 2> "$tmp/err"
code=$?
if [ "$code" -ne 0 ] || grep -q ': \(warning\|error\): ' "$tmp/out"; then
    echo "FAIL: clang-tidy found these (exit code $code):" >&2
    grep -A3 ': \(warning\|error\): ' "$tmp/out" | head -200 >&2
    grep -v 'warnings\? generated\.$\|^Suppressed \|^Use -header-filter\|NOLINT' "$tmp/err" | head -20 >&2
    exit 1
fi
echo "tidy: ${#files[@]} files, nothing found"
