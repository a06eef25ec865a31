#!/bin/bash
# The debug view only looks: a run with --debug, or with F3 pressed halfway, gives the same trace
# byte for byte as a plain run, while the picture shows the overlay.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Walk right, draw and loose an arrow in level 2, with a guard and the drawbridge about.
cat > "$tmp/run.txt" <<'SCRIPT'
1   mouse move 400 200
10  key down D
60  key up D
70  mouse down left
100 mouse up left
SCRIPT
{ cat "$tmp/run.txt"; printf '110 key down F3\n111 key up F3\n'; } > "$tmp/f3.txt"

run() { # name, extra options...
    local name=$1
    shift
    "$game" --headless --level 2 --seed 7 --frames 150 --trace "$tmp/$name.jsonl" \
        --screenshot "150:$tmp/$name.png" "$@" 2> "$tmp/err" ||
        fail "$name run failed: $(cat "$tmp/err")"
}
run plain --input "$tmp/run.txt"
run debug --input "$tmp/run.txt" --debug
run f3 --input "$tmp/f3.txt"
run f3off --input "$tmp/f3.txt" --debug

[ "$(wc -l < "$tmp/plain.jsonl")" -eq 150 ] || fail "the plain run did not trace 150 updates"
for name in debug f3 f3off; do
    cmp -s "$tmp/plain.jsonl" "$tmp/$name.jsonl" || fail "the $name run's trace differs from the plain run's"
done
# The overlay shows with --debug, and after F3; F3 during a --debug run takes it away again.
cmp -s "$tmp/plain.png" "$tmp/debug.png" && fail "--debug drew nothing over the picture"
cmp -s "$tmp/plain.png" "$tmp/f3.png" && fail "F3 did not turn the overlay on"
cmp -s "$tmp/plain.png" "$tmp/f3off.png" || fail "F3 did not turn --debug's overlay off"
echo "ok"
