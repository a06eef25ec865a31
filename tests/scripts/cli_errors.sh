#!/bin/bash
# Bad command lines and bad input scripts are usage errors (exit 2) with one clear line.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# expect CODE PATTERN ARGS...: runs the game, checks the exit code and that stderr matches.
expect() {
    local code=$1 pattern=$2
    shift 2
    "$game" "$@" > "$tmp/out" 2> "$tmp/err"
    local got=$?
    [ "$got" -eq "$code" ] || fail "korvessa $* exited with $got, expected $code ($(head -1 "$tmp/err"))"
    grep -q -- "$pattern" "$tmp/err" || fail "korvessa $*: stderr lacks '$pattern': $(cat "$tmp/err")"
}

expect 2 "korvessa: error: unknown option '--fly'" --headless --fly
# A bad option is one line too: the usage is --help's.
expect 2 "korvessa: error: unexpected argument 'fly'" fly
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "a bad option should give exactly one line: $(cat "$tmp/err")"
expect 2 "level number (1 to 3)" --headless --level 4
expect 2 "level number (1 to 3)" --headless --level 0
expect 2 "needs a number of updates" --headless --frames
expect 2 "not a positive whole number" --headless --frames -3
expect 2 "no colon" --headless --screenshot shot.png
expect 2 "not a positive whole number of updates" --headless --screenshot 0:shot.png
expect 2 "no file name after the colon" --headless --screenshot 5:

printf '# fine\n1 key down A\n\n4 key down SHIFTY\n' > "$tmp/bad.txt"
expect 2 "korvessa: error: $tmp/bad.txt:4: unknown key 'SHIFTY'" --headless --frames 10 --input "$tmp/bad.txt"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "a bad script line should give exactly one line on stderr"
printf '5 quit\n2 quit\n' > "$tmp/order.txt"
expect 2 "$tmp/order.txt:2: frame 2 comes after frame 5" --headless --input "$tmp/order.txt"
expect 2 "$tmp/none.txt: file not found" --headless --input "$tmp/none.txt"

# Output files that cannot be created are named; that is not a usage error.
expect 1 "$tmp/no/dir/t.jsonl: cannot write the trace" --headless --frames 5 --trace "$tmp/no/dir/t.jsonl"
expect 1 "$tmp/no/dir/r.txt: cannot write the recording" --headless --frames 5 --record "$tmp/no/dir/r.txt"

# --help: usage on stdout, nothing on stderr, exit 0.
"$game" --help > "$tmp/out" 2> "$tmp/err" || fail "--help exited with $?"
grep -q "^usage: korvessa" "$tmp/out" || fail "--help printed no usage on stdout"
[ ! -s "$tmp/err" ] || fail "--help wrote to stderr"
echo "ok"
