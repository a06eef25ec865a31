# Shared by the tests that read a headless run's trace with jq (sourced, not a test of its own;
# a test without jq is skipped).
. "$(dirname "${BASH_SOURCE[0]}")/need.sh"
need jq

# first FILE FILTER: the frame of the first trace line matching a jq condition, or "".
first() { jq -r "select($2) | .frame" "$1" | head -1; }
# field FILE FRAME EXPR: a jq expression on one frame's line, compact.
field() { jq -c "select(.frame == $2) | $3" "$1"; }
