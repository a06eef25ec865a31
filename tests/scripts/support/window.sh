# Shared by the tests that play the real executable in a real X window (sourced, not a test of
# its own). The helpers read the test's own `tmp` (its scratch folder), `trace` (the trace of the
# run under test) and `win` (the game's window) when they run.
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# run_in_xvfb SIZE SCRIPT ARGS...: runs SCRIPT again under a private X server of SIZE and exits
# with its exit code; the inner run sees KORVESSA_IN_XVFB set.
run_in_xvfb() {
    local size=$1 xdir rc
    shift
    xdir=$(mktemp -d)
    xvfb_start "$size" "$xdir" || { rm -rf "$xdir"; exit 1; }
    KORVESSA_IN_XVFB=1 bash "$@"
    rc=$?
    xvfb_stop
    rm -rf "$xdir"
    exit "$rc"
}

# fail MESSAGE: says what failed (under which window manager, if any), keeps the pictures and the
# trace in KEEP_DIR if it is set, shows the game's stderr and ends the test.
fail() {
    echo "FAIL${wm:+ ($wm)}: $*" >&2
    [ -n "${KEEP_DIR:-}" ] && mkdir -p "$KEEP_DIR" && cp -r "$tmp"/* "$KEEP_DIR/"
    [ -f "$tmp/err" ] && { echo "--- game's stderr:" >&2; head -c 4000 "$tmp/err" >&2; }
    exit 1
}

# Waits up to 20 s for a command to succeed, looking again every tenth of a second.
wait_for() {
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
# The last complete trace line.
last_line() { tail -n 2 "$trace" 2> /dev/null | head -n 1; }
frame_now() { last_line | sed -n 's/^{"frame":\([0-9]*\),.*/\1/p'; }
frame_at_least() {
    local f
    f=$(frame_now)
    [ -n "$f" ] && [ "$f" -ge "$1" ]
}
pointer_at() { last_line | grep -q "\"screenX\":$1,\"screenY\":$2,"; }
# SDL makes and drops helper windows while it starts; a search that trips over one just retries.
find_window() { xdotool search --name '^Korvessa$' > "$tmp/win" 2> /dev/null; }
window_size() { xwininfo -id "$win" | grep -q "Width: $1" && xwininfo -id "$win" | grep -q "Height: $2"; }

# Mesa's software GL driver, or nothing. It is loaded and unloaded by GLX; kept loaded
# (LD_PRELOAD), the sanitizer build can name (and suppress) what it keeps for the life of the
# process instead of reporting frames of an unloaded module.
swrast_dri() {
    local f
    for f in /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib/*/dri/swrast_dri.so; do
        [ -f "$f" ] && { echo "$f"; return 0; }
    done
    return 0
}

# level_select_reference GAME: writes $tmp/input.txt, which goes to the level select (where
# nothing moves) with the pointer parked in the middle, and the headless picture of that screen
# at update 90 to $tmp/headless.png.
level_select_reference() {
    cat > "$tmp/input.txt" << 'SCRIPT'
1  mouse move 320 240
10 key down ENTER
11 key up ENTER
SCRIPT
    "$1" --headless --input "$tmp/input.txt" --frames 90 --screenshot 90:"$tmp/headless.png" \
        2> "$tmp/err" || fail "headless reference run failed"
}
