#!/bin/bash
# A test whose tool is missing is reported skipped, never passed: with its tool taken off PATH
# each script below exits 77, and every script test is registered with 77 as ctest's skip code.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$here/support/need.sh"
need jq ctest

# path_without NAME TOOL...: a folder holding a link to every program on PATH but the TOOLs.
path_without() {
    local dir=$tmp/$1 entry name
    shift
    mkdir -p "$dir"
    IFS=: read -r -a dirs <<< "$PATH"
    for d in "${dirs[@]}"; do
        for entry in "$d"/*; do
            name=${entry##*/}
            [ -x "$entry" ] && [ ! -e "$dir/$name" ] || continue
            [[ " $* " == *" $name "* ]] && continue
            ln -s "$entry" "$dir/$name"
        done
    done
    echo "$dir"
}

# script TOOL [MORE TOOLS HIDDEN]: the script named, run without those tools, is skipped.
while read -r script tool more; do
    dir=$(path_without "$script" "$tool" $more)
    PATH=$dir "$BASH" "$here/$script.sh" "$game" "$build" > "$tmp/$script.out" 2>&1
    code=$?
    [ "$code" -eq 77 ] || fail "$script.sh without $tool exited with $code, not 77: $(cat "$tmp/$script.out")"
    grep -q "^skipped: $tool " "$tmp/$script.out" ||
        fail "$script.sh without $tool did not say it was skipped: $(cat "$tmp/$script.out")"
    echo "$script: $(cat "$tmp/$script.out")"
done << 'TABLE'
real_window xdotool
real_window_scale xdotool
menu_runs jq
package dpkg-deb
format clang-format clang-format-14
tidy clang-tidy clang-tidy-14
sounds_reproducible lame
TABLE

# ctest turns 77 into "skipped" only for the tests registered so.
ctest --test-dir "$build" --show-only=json-v1 > "$tmp/tests.json" || fail "ctest could not list the tests"
missing=$(jq -r '.tests[] | select(.name | startswith("script_"))
    | select([.properties[]? | select(.name == "SKIP_RETURN_CODE" and .value == 77)] | length == 0)
    | .name' "$tmp/tests.json")
[ -z "$missing" ] || fail "script tests without skip code 77: $missing"
[ "$(jq '[.tests[] | select(.name | startswith("script_"))] | length' "$tmp/tests.json")" -gt 20 ] ||
    fail "fewer script tests listed than there are scripts"
echo "ok"
