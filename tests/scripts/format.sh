#!/bin/bash
# Every C++ file is laid out as .clang-format says: clang-format would change nothing.
# $1 = the korvessa executable, $2 = the build folder (both unused).
set -u
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$(dirname "$0")/support/need.sh"
format=$(command -v clang-format-14 || command -v clang-format) || need clang-format
cd "$src"
mapfile -d '' files < <(find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) \
                          -not -path '*/fixtures/*' -print0 | sort -z)
[ "${#files[@]}" -gt 0 ] || { echo "FAIL: no C++ files found under $src" >&2; exit 1; }
if ! "$format" --dry-run -Werror "${files[@]}" 2> /tmp/format.$$; then
    echo "FAIL: clang-format would change these files (run: make format):" >&2
    grep -o '^[^:]*\.\(cpp\|h\)' /tmp/format.$$ | sort -u >&2
    rm -f /tmp/format.$$
    exit 1
fi
rm -f /tmp/format.$$
echo "format: ${#files[@]} files, all as .clang-format lays them out"
