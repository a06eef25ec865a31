# Shared by the tests that need a real X display (sourced, not a test of its own).
# xvfb_start SIZE DIR: starts a private X server (SIZE like 1024x768x24), waits until it takes
# connections, exports DISPLAY and sets xvfb_pid; its display number and log go to DIR. Fails
# (returns 1, with the server's log on stderr) if it does not come up.
# - Xvfb picks a free display itself (-displayfd), so tests in parallel never race for one
#   (xvfb-run -a can hand two of them the same number).
# - -noreset: when its last client leaves (xdotool placing the pointer, or the first of two
#   passes) the server would reset and refuse connections for a moment, and whatever starts next
#   (the game, a window manager) could land in that moment.
xvfb_start() {
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3> "$2/display" 2> "$2/xlog" &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$2/display" ] && break
        sleep 0.1
    done
    if ! [ -s "$2/display" ]; then
        echo "FAIL: Xvfb did not start" >&2
        cat "$2/xlog" >&2
        kill "$xvfb_pid" 2> /dev/null
        xvfb_pid=
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$2/display")"
}

# xvfb_stop: ends the server xvfb_start started, if any.
xvfb_stop() {
    [ -n "${xvfb_pid:-}" ] || return 0
    kill "$xvfb_pid" 2> /dev/null
    wait "$xvfb_pid" 2> /dev/null
    xvfb_pid=
}
