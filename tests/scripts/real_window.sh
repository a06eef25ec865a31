#!/bin/bash
# The real executable in a real X window (under Xvfb), twice: with no window manager, then under
# openbox. Titled "Korvessa", 640 x 480, resizable but never below 640 x 480, with the crown as
# its icon; resized to 1280 x 960 the picture fills it at scale 2 and the pointer lands on the
# right game pixel; what the window shows matches the headless picture of the same screen; F11
# and ALT+ENTER fill the screen with the picture (scaled sharp, then smoothly) and come back; a
# click on a button works; losing the focus pauses with "Paused" over the frozen picture; the
# volume and fullscreen choices are kept for the next start, and a broken settings file costs
# one warning; closing the window ends the game with exit code 0.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
. "$(dirname "$0")/support/need.sh"
need Xvfb xdotool xwininfo xprop import compare convert openbox python3
if [ -z "${KORVESSA_IN_XVFB:-}" ]; then
    # Xvfb picks a free display itself (-displayfd), so runs in parallel never race for one
    # (xvfb-run -a can hand two of them the same number).
    xdir=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3> "$xdir/display" 2> "$xdir/log" &
    xpid=$!
    for _ in $(seq 200); do
        [ -s "$xdir/display" ] && break
        sleep 0.1
    done
    if ! [ -s "$xdir/display" ]; then
        echo "FAIL: Xvfb did not start" >&2
        cat "$xdir/log" >&2
        kill "$xpid" 2> /dev/null
        rm -rf "$xdir"
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$xdir/display")"
    KORVESSA_IN_XVFB=1 bash "$0" "$@"
    rc=$?
    if [ "$rc" -eq 0 ]; then
        # The same under a window manager, which is what grants (or refuses) fullscreen.
        HOME="$xdir" openbox --config-file /dev/null > "$xdir/wm.log" 2>&1 &
        wpid=$!
        for _ in $(seq 200); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
            sleep 0.1
        done
        if xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; then
            KORVESSA_IN_XVFB=1 KORVESSA_WM=openbox bash "$0" "$@"
            rc=$?
        else
            echo "FAIL: openbox did not start" >&2
            cat "$xdir/wm.log" >&2
            rc=1
        fi
        kill "$wpid" 2> /dev/null
        wait "$wpid" 2> /dev/null
    fi
    kill "$xpid" 2> /dev/null
    wait "$xpid" 2> /dev/null
    rm -rf "$xdir"
    exit "$rc"
fi

tmp=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2> /dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
wm=${KORVESSA_WM:-no window manager}
fail() {
    echo "FAIL ($wm): $*" >&2
    # KEEP_DIR=folder keeps the pictures and the trace of a failed run for a look.
    [ -n "${KEEP_DIR:-}" ] && mkdir -p "$KEEP_DIR" && cp -r "$tmp"/* "$KEEP_DIR/"
    [ -f "$tmp/err" ] && { echo "--- game's stderr:" >&2; head -c 4000 "$tmp/err" >&2; }
    exit 1
}

# Waits up to 20 s for a command to succeed.
wait_for() {
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
# The last complete trace line.
last_line() { tail -n 2 "$tmp/trace.jsonl" 2> /dev/null | head -n 1; }
in_state() { last_line | grep -q "\"state\":\"$1\""; }
frame_at_least() {
    local f
    f=$(last_line | sed -n 's/^{"frame":\([0-9]*\),.*/\1/p')
    [ -n "$f" ] && [ "$f" -ge "$1" ]
}
pointer_at() { last_line | grep -q "\"screenX\":$1,\"screenY\":$2,"; }
window_size() { xwininfo -id "$win" | grep -q "Width: $1" && xwininfo -id "$win" | grep -q "Height: $2"; }
# Pixels differing by more than 10 % in any channel.
differing() { compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# To the level select, where nothing moves, with the pointer parked in the middle.
cat > "$tmp/input.txt" << 'SCRIPT'
1  mouse move 320 240
10 key down ENTER
11 key up ENTER
SCRIPT
"$game" --headless --input "$tmp/input.txt" --frames 90 --screenshot 90:"$tmp/headless.png" \
    2> "$tmp/err" || fail "headless reference run failed"

# Mesa's software GL driver is loaded and unloaded by GLX; kept loaded, the sanitizer build can
# name (and suppress) what it keeps for the life of the process instead of reporting frames of an
# unloaded module.
dri=
for f in /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib/*/dri/swrast_dri.so; do
    [ -f "$f" ] && { dri=$f; break; }
done
# The X pointer waits in the screen's far corner, where the window never reaches, so only the
# script moves the game's pointer until this test moves the real one.
xdotool mousemove 1599 1199
# The player's settings folder is this test's own.
export XDG_CONFIG_HOME="$tmp/config"
settings="$XDG_CONFIG_HOME/korvessa/settings.txt"
SDL_VIDEODRIVER=x11 LD_PRELOAD="$dri" "$game" --input "$tmp/input.txt" --trace "$tmp/trace.jsonl" \
    > "$tmp/out" 2> "$tmp/err" &
pid=$!

# The first update has run: the window is made, with its renderer (for which SDL may make the
# window anew) and its limits.
wait_for frame_at_least 1 || fail "the game did not start"
# SDL makes and drops helper windows while it starts; a search that trips over one just retries.
find_window() { xdotool search --name '^Korvessa$' > "$tmp/win" 2> /dev/null; }
wait_for find_window || fail "no window titled Korvessa appeared"
win=$(head -n 1 "$tmp/win")
[ "$(xdotool getwindowname "$win")" = "Korvessa" ] || fail "title is '$(xdotool getwindowname "$win")'"
wait_for window_size 640 480 || fail "window is not 640 x 480: $(xwininfo -id "$win" | grep -E 'Width|Height')"

# Resizable: the size hints give no maximum equal to the minimum (a fixed window has both at
# 640 x 480).
hints=$(xprop -id "$win" WM_NORMAL_HINTS)
max=$(echo "$hints" | sed -n 's/.*program specified maximum size: \([0-9]* by [0-9]*\).*/\1/p')
min=$(echo "$hints" | sed -n 's/.*program specified minimum size: \([0-9]* by [0-9]*\).*/\1/p')
if [ -n "$max" ] && [ "$max" = "$min" ]; then
    fail "the window is not resizable (minimum and maximum size $max): $hints"
fi
# Never smaller than the game: text stays readable.
[ "$min" = "640 by 480" ] || fail "the window's minimum size is '$min', not 640 by 480: $hints"
# The crown icon (a window manager may put a stand-in of its own there, never 64 x 64).
xprop -id "$win" _NET_WM_ICON | head -n 1 | grep -q 'Icon (64 x 64)' ||
    fail "the window has no 64 x 64 icon: $(xprop -id "$win" _NET_WM_ICON | head -n 1)"

# The same screen as the headless run shows.
wait_for frame_at_least 120 || fail "the game did not reach update 120"
in_state LevelSelect || fail "expected the level select, trace says: $(last_line | cut -c1-80)"
import -window "$win" "$tmp/window.png" || fail "cannot take a screenshot of the window"
[ "$(identify -format '%wx%h' "$tmp/window.png")" = 640x480 ] || fail "window screenshot size"
diff=$(differing "$tmp/window.png" "$tmp/headless.png")
# The same picture, pixel for pixel; a few pixels of slack for a renderer that rounds a blend
# differently (nothing on this screen is rotated or scaled).
[ "$diff" -le 16 ] 2> /dev/null ||
    fail "the window differs from the headless picture in $diff pixels"

# Twice the size: the picture fills the window at scale 2, pixel for pixel.
# Moved to the screen's corner first, so that none of it is off the 1600 x 1200 screen.
xdotool windowmove "$win" 0 0
xdotool windowsize "$win" 1280 960
wait_for window_size 1280 960 || fail "the window did not take the size 1280 x 960"
# A few updates, so that the game has seen the new size before the pointer moves.
now=$(last_line | sed -n 's/^{"frame":\([0-9]*\),.*/\1/p')
wait_for frame_at_least $((now + 10)) || fail "the game stopped after the resize"
# The pointer, now over the window, goes back to where the headless run had it. It visits
# another spot first, since the trace already shows (320, 240) from the script.
xdotool mousemove --window "$win" 100 100
wait_for pointer_at 50 50 || fail "pointer at window (100, 100) is not game (50, 50): $(last_line | cut -c1-160)"
xdotool mousemove --window "$win" 640 480
wait_for pointer_at 320 240 || fail "pointer at window (640, 480) is not game (320, 240): $(last_line | cut -c1-160)"
now=$(last_line | sed -n 's/^{"frame":\([0-9]*\),.*/\1/p')
wait_for frame_at_least $((now + 3)) || fail "the game stopped after the resize"
import -window "$win" "$tmp/window2.png" || fail "cannot take a screenshot of the resized window"
convert "$tmp/headless.png" -filter point -resize 200% "$tmp/headless2.png"
diff=$(differing "$tmp/window2.png" "$tmp/headless2.png")
[ "$diff" -le 64 ] 2> /dev/null ||
    fail "the resized window differs from the headless picture at scale 2 in $diff pixels"

# Window (562, 762) is game pixel (281, 381).
xdotool mousemove --window "$win" 562 762
wait_for pointer_at 281 381 || fail "pointer at window (562, 762) is not game (281, 381): $(last_line | cut -c1-160)"

# Fullscreen and back, by F11 and by ALT+ENTER. On the 1600 x 1200 screen the picture is
# enlarged three times, sharp, then smoothly down to 1600 x 1200: the headless picture scaled
# the same way.
convert "$tmp/headless.png" -filter point -resize 300% -filter triangle -resize 1600x1200! \
    "$tmp/headless-full.png"
focus() {
    if [ -n "${KORVESSA_WM:-}" ]; then
        xdotool windowactivate --sync "$win" 2> /dev/null
    else
        xdotool windowfocus --sync "$win" 2> /dev/null
    fi
}
settle() {
    local now
    now=$(last_line | sed -n 's/^{"frame":\([0-9]*\),.*/\1/p')
    wait_for frame_at_least $((now + 5)) || fail "the game stopped $1"
}
for keys in F11 alt+Return; do
    focus
    xdotool key "$keys"
    wait_for window_size 1600 1200 || fail "$keys did not fill the screen: $(xwininfo -id "$win" | grep -E 'Width|Height')"
    settle "in fullscreen"
    import -window root "$tmp/full.png" || fail "cannot take a screenshot of the screen"
    diff=$(differing "$tmp/full.png" "$tmp/headless-full.png")
    # Smooth scaling rounds its blends a little differently from ImageMagick's: edges may differ.
    [ "$diff" -le 4000 ] 2> /dev/null ||
        fail "after $keys the screen differs from the headless picture scaled to 1600 x 1200 in $diff pixels"
    xdotool mousemove 250 150
    wait_for pointer_at 100 60 || fail "fullscreen pointer at (250, 150) is not game (100, 60): $(last_line | cut -c1-160)"
    xdotool mousemove 800 600
    wait_for pointer_at 320 240 || fail "fullscreen pointer at (800, 600) is not game (320, 240): $(last_line | cut -c1-160)"
    grep -q '^fullscreen = true$' "$settings" 2> /dev/null || fail "fullscreen was not saved: $(cat "$settings" 2>&1)"
    xdotool key "$keys"
    wait_for window_size 1280 960 || fail "$keys did not bring the window back: $(xwininfo -id "$win" | grep -E 'Width|Height')"
    # The cursor where the headless run had it.
    xdotool mousemove --window "$win" 640 480
    wait_for pointer_at 320 240 || fail "back from fullscreen, window (640, 480) is not game (320, 240): $(last_line | cut -c1-160)"
    settle "back from fullscreen"
    import -window "$win" "$tmp/back.png" || fail "cannot take a screenshot of the window"
    diff=$(differing "$tmp/back.png" "$tmp/headless2.png")
    [ "$diff" -le 64 ] 2> /dev/null ||
        fail "back from fullscreen by $keys the window differs from the headless picture at scale 2 in $diff pixels"
    grep -q '^fullscreen = false$' "$settings" || fail "the window's return was not saved: $(cat "$settings")"
done
xdotool mousemove --window "$win" 562 762
wait_for pointer_at 281 381 || fail "after fullscreen, window (562, 762) is not game (281, 381): $(last_line | cut -c1-160)"

# The volume one step down: kept for the next start.
focus
xdotool key minus
wait_for grep -q '^volume = 0.9$' "$settings" || fail "the volume was not saved: $(cat "$settings")"
# (The trace reaches its file a little later than the settings do.)
volume_traced() { last_line | grep -q '"volume":0.9,"muted":false'; }
wait_for volume_traced || fail "the trace does not show the volume: $(last_line | cut -c1-300)"

# "Back" is at game (550, 450), 80 x 20: its middle is window (1180, 920).
xdotool mousemove --window "$win" 1180 920
wait_for pointer_at 590 460 || fail "pointer did not reach the Back button: $(last_line | cut -c1-160)"
# Held for a few updates, as a finger does, so the press and the release land in different ones.
xdotool mousedown 1
now=$(last_line | sed -n 's/^{"frame":\([0-9]*\),.*/\1/p')
wait_for frame_at_least $((now + 3)) || fail "the game stopped with the button held"
xdotool mouseup 1
wait_for in_state MenuState || fail "clicking Back did not return to the title menu"

# Focus taken away (to the root window): the game pauses, no update runs; focus back: it goes
# on. The trace is written through a buffer smaller than a third of a second of lines, so a
# file that does not grow for that long means no updates ran.
trace_size() { stat -c %s "$tmp/trace.jsonl"; }
quiet_for() {
    local before
    before=$(trace_size)
    sleep "$1"
    [ "$(trace_size)" -eq "$before" ]
}
growing() { ! quiet_for 0.3; }
focus
wait_for growing || fail "the game is not running with its window focused"
if [ -n "${KORVESSA_WM:-}" ]; then
    # A window manager gives the focus back to the game when the root takes it: another
    # window is activated instead.
    xmessage -geometry +0+0 -title elsewhere "elsewhere" > /dev/null 2>&1 &
    other=$!
    find_other() { xdotool search --name '^elsewhere$' > "$tmp/other" 2> /dev/null; }
    wait_for find_other || fail "the other window did not appear"
    xdotool windowactivate --sync "$(head -n 1 "$tmp/other")" 2> /dev/null
else
    root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    xdotool windowfocus "$root"
fi
wait_for quiet_for 0.3 || fail "the game went on updating after its window lost the focus"
quiet_for 1.5 || fail "updates ran while the window had no focus"
# Frozen, and saying so: the white letters of "Paused" across the middle of the 1280 x 960
# window (nothing else there is pure white under the dimmed band).
import -window "$win" "$tmp/paused.png" || fail "cannot take a screenshot of the paused window"
white=$(convert "$tmp/paused.png" -crop 160x40+560+460 +repage -fill black +opaque white \
    -fill white -opaque white -format '%[fx:round(mean*w*h)]' info:)
[ "$white" -ge 100 ] 2> /dev/null || fail "the paused picture shows no \"Paused\" ($white white pixels)"
import -window "$win" "$tmp/paused2.png"
[ "$(differing "$tmp/paused.png" "$tmp/paused2.png")" -eq 0 ] || fail "the paused picture is not frozen"
if [ -n "${KORVESSA_WM:-}" ]; then
    kill "$other" 2> /dev/null
    wait "$other" 2> /dev/null
fi
focus
wait_for growing || fail "the game did not resume when its window got the focus back"

# Closing the window, as its close button does (WM_DELETE_WINDOW), ends the game with 0.
if command -v python3 > /dev/null 2>&1; then
    python3 - "$win" << 'PY' || fail "could not send WM_DELETE_WINDOW"
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
win = int(sys.argv[1])
e = Event()
e.xclient.type = 33  # ClientMessage
e.xclient.window = win
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, win, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
PY
else
    # xdotool's windowclose destroys the window under SDL's feet instead, which is not what a
    # close button does.
    fail "python3 is needed to send WM_DELETE_WINDOW"
fi
for _ in $(seq 200); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2> /dev/null && fail "the game is still running 20 s after its window was closed"
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "closing the window ended the game with exit code $code"
# Nothing on stderr but, with no sound card, our one warning (ALSA's own lines are kept quiet).
if grep -v '^korvessa: warning: no audio device' "$tmp/err" | grep -q .; then
    fail "unexpected output on stderr"
fi

[ -n "${KORVESSA_WM:-}" ] && { echo "ok"; exit 0; }

# No audio device from the start: one warning, then the window plays on, silently, to the end,
# at the volume the last run left.
pid=
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=no-such-audio-driver LD_PRELOAD="$dri" "$game" --frames 90 \
    --input "$tmp/input.txt" --trace "$tmp/silent.jsonl" > "$tmp/out" 2> "$tmp/err"
code=$?
[ "$code" -eq 0 ] || fail "without an audio device the game ended with exit code $code"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "without an audio device: expected one line on stderr"
grep -q '^korvessa: warning: no audio device (.*); playing silently$' "$tmp/err" ||
    fail "without an audio device the warning was: $(cat "$tmp/err")"
[ "$(wc -l < "$tmp/silent.jsonl")" -eq 90 ] || fail "the silent run did not play all 90 updates"
grep -q '"frame":90,"state":"LevelSelect"' "$tmp/silent.jsonl" ||
    fail "the silent run did not reach the level select"
head -n 1 "$tmp/silent.jsonl" | grep -q '"volume":0.9,"muted":false' ||
    fail "the next start did not bring the volume back: $(head -n 1 "$tmp/silent.jsonl" | cut -c1-300)"

# A broken settings file: one warning naming it, the defaults, and the game plays.
printf 'volume = loud\n' > "$settings"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LD_PRELOAD="$dri" "$game" --frames 30 \
    --trace "$tmp/broken.jsonl" > "$tmp/out" 2> "$tmp/err"
code=$?
[ "$code" -eq 0 ] || fail "with a broken settings file the game ended with exit code $code"
[ "$(grep -cv '^ALSA lib ' "$tmp/err")" -eq 1 ] || fail "with a broken settings file: expected one line on stderr"
grep -q "^korvessa: warning: $settings: line 1: volume 'loud' is not a number from 0 to 1; using the default settings$" "$tmp/err" ||
    fail "the broken settings warning was: $(cat "$tmp/err")"
head -n 1 "$tmp/broken.jsonl" | grep -q '"volume":1,"muted":false' || fail "a broken settings file did not give the defaults"
echo "ok"
