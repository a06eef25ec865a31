#!/bin/bash
# The real executable in a real X window (under Xvfb), twice: with no window manager, then under
# openbox. Titled "Korvessa", 640 x 480, resizable but never below 640 x 480, with the crown as
# its icon; resized to 1280 x 960 the picture fills it at scale 2 and the pointer lands on the
# right game pixel; what the window shows matches the headless picture of the same screen; F11
# and ALT+ENTER fill the screen with the picture (scaled sharp, then smoothly) and come back; a
# click on a button works; the desktop's pointer hides over the picture and shows over the black
# bars and while paused; a resize or fullscreen's end with no motion maps the pointer again;
# losing the focus pauses with "Paused" over the frozen picture, except in a scripted run or one
# of so many updates, which goes on and ends; the volume and fullscreen choices are kept for the
# next start, and a broken settings file costs one warning; closing the window ends the game with
# exit code 0. Every wait is for the thing checked (a trace line, a window's size, the pointer's
# image), never for a stretch of time, so a loaded machine only makes it slower.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
here=$(cd "$(dirname "$0")/.." && pwd)
. "$(dirname "$0")/support/need.sh"
. "$(dirname "$0")/support/window.sh"
need Xvfb xdotool xwininfo xprop import compare convert openbox xmessage python3
if [ -z "${KORVESSA_IN_XVFB:-}" ]; then
    xdir=$(mktemp -d)
    xvfb_start 1600x1200x24 "$xdir" || { rm -rf "$xdir"; exit 1; }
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
    xvfb_stop
    rm -rf "$xdir"
    exit "$rc"
fi

tmp=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2> /dev/null
    [ -n "${other:-}" ] && kill "$other" 2> /dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
wm=${KORVESSA_WM:-no window manager}
# (KEEP_DIR=folder keeps the pictures and the trace of a failed run for a look.)

# The trace the checks below read (the run under test's).
trace=$tmp/trace.jsonl
in_state() { last_line | grep -q "\"state\":\"$1\""; }
# move_to [--window W] X Y GX GY: moves the X pointer and waits for the trace to show game pixel
# (GX, GY). Moved again on every try: a pointer warp of SDL's own that lands after the move (as
# the window comes back from fullscreen) is moved over rather than waited out.
move_to() {
    local where=()
    if [ "$1" = --window ]; then
        where=(--window "$2")
        shift 2
    fi
    local x=$1 y=$2 gx=$3 gy=$4
    moved_to() { xdotool mousemove "${where[@]}" "$x" "$y" && pointer_at "$gx" "$gy"; }
    wait_for moved_to
}
# What the X server shows as the pointer: "shown" or "hidden".
cursor_is() { [ "$(python3 "$here/scripts/support/x_cursor.py" 2> /dev/null)" = "$1" ]; }
# The game pixel under the X pointer in a window showing the picture at scale 2 from its corner.
pointer_follows_x() {
    local loc px py wx wy
    loc=$(xdotool getmouselocation)
    px=$(echo "$loc" | sed -n 's/^x:\([0-9-]*\) .*/\1/p')
    py=$(echo "$loc" | sed -n 's/.* y:\([0-9-]*\) .*/\1/p')
    wx=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left X: *\([0-9-]*\).*/\1/p')
    wy=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\).*/\1/p')
    [ -n "$px" ] && [ -n "$wx" ] && pointer_at $(((px - wx) / 2)) $(((py - wy) / 2))
}
# Pixels differing by more than 10 % in any channel.
differing() { compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# To the level select, where nothing moves, with the pointer parked in the middle.
level_select_reference "$game"
dri=$(swrast_dri)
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

# Moved to the screen's corner first, so that none of it is off the 1600 x 1200 screen when it
# grows. The pointer comes into the window, to (100, 100) first, since the trace already shows
# (320, 240) from the script: over the picture the desktop's pointer hides, and the game's shows.
xdotool windowmove "$win" 0 0
move_to --window "$win" 100 100 100 100 ||
    fail "pointer at window (100, 100) is not game (100, 100): $(last_line | cut -c1-160)"
wait_for cursor_is hidden || fail "the desktop's pointer shows over the picture"
last_line | grep -q '"visible":true' || fail "the game's cursor is hidden over the picture"
move_to --window "$win" 320 240 320 240 ||
    fail "pointer at window (320, 240) is not game (320, 240): $(last_line | cut -c1-160)"

# Twice the size: the picture fills the window at scale 2, pixel for pixel. A resize brings no
# motion: the still pointer is mapped again, to the game pixel now under it.
xdotool windowsize "$win" 1280 960
wait_for window_size 1280 960 || fail "the window did not take the size 1280 x 960"
wait_for pointer_at 160 120 ||
    fail "after the resize the pointer at window (320, 240) is not game (160, 120): $(last_line | cut -c1-160)"
move_to --window "$win" 100 100 50 50 ||
    fail "pointer at window (100, 100) is not game (50, 50): $(last_line | cut -c1-160)"
move_to --window "$win" 640 480 320 240 ||
    fail "pointer at window (640, 480) is not game (320, 240): $(last_line | cut -c1-160)"
now=$(frame_now)
wait_for frame_at_least $((now + 3)) || fail "the game stopped after the resize"
import -window "$win" "$tmp/window2.png" || fail "cannot take a screenshot of the resized window"
convert "$tmp/headless.png" -filter point -resize 200% "$tmp/headless2.png"
diff=$(differing "$tmp/window2.png" "$tmp/headless2.png")
[ "$diff" -le 64 ] 2> /dev/null ||
    fail "the resized window differs from the headless picture at scale 2 in $diff pixels"

# Window (562, 762) is game pixel (281, 381).
move_to --window "$win" 562 762 281 381 ||
    fail "pointer at window (562, 762) is not game (281, 381): $(last_line | cut -c1-160)"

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
    now=$(frame_now)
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
    move_to 250 150 100 60 || fail "fullscreen pointer at (250, 150) is not game (100, 60): $(last_line | cut -c1-160)"
    move_to 800 600 320 240 || fail "fullscreen pointer at (800, 600) is not game (320, 240): $(last_line | cut -c1-160)"
    wait_for cursor_is hidden || fail "the desktop's pointer shows over the fullscreen picture"
    grep -q '^fullscreen = true$' "$settings" 2> /dev/null || fail "fullscreen was not saved: $(cat "$settings" 2>&1)"
    # Left at game (360, 280), where the window that comes back (wherever it is placed, and
    # whether or not SDL puts the pointer back at the same spot of it) shows another pixel.
    move_to 900 700 360 280 || fail "fullscreen pointer at (900, 700) is not game (360, 280): $(last_line | cut -c1-160)"
    xdotool key "$keys"
    wait_for window_size 1280 960 || fail "$keys did not bring the window back: $(xwininfo -id "$win" | grep -E 'Width|Height')"
    # With no motion, the game's pointer is mapped again to the pixel under the real one.
    back_mapped() { ! pointer_at 360 280 && pointer_follows_x; }
    wait_for back_mapped ||
        fail "back from fullscreen the pointer at $(xdotool getmouselocation) is not mapped again: $(last_line | cut -c1-160)"
    # The cursor where the headless run had it.
    move_to --window "$win" 640 480 320 240 ||
        fail "back from fullscreen, window (640, 480) is not game (320, 240): $(last_line | cut -c1-160)"
    settle "back from fullscreen"
    import -window "$win" "$tmp/back.png" || fail "cannot take a screenshot of the window"
    diff=$(differing "$tmp/back.png" "$tmp/headless2.png")
    [ "$diff" -le 64 ] 2> /dev/null ||
        fail "back from fullscreen by $keys the window differs from the headless picture at scale 2 in $diff pixels"
    grep -q '^fullscreen = false$' "$settings" || fail "the window's return was not saved: $(cat "$settings")"
done
move_to --window "$win" 562 762 281 381 ||
    fail "after fullscreen, window (562, 762) is not game (281, 381): $(last_line | cut -c1-160)"

# The volume one step down: kept for the next start.
focus
xdotool key minus
wait_for grep -q '^volume = 0.9$' "$settings" || fail "the volume was not saved: $(cat "$settings")"
# (The trace reaches its file a little later than the settings do.)
volume_traced() { last_line | grep -q '"volume":0.9,"muted":false'; }
wait_for volume_traced || fail "the trace does not show the volume: $(last_line | cut -c1-300)"

# "Back" is at game (550, 450), 80 x 20: its middle is window (1180, 920).
move_to --window "$win" 1180 920 590 460 || fail "pointer did not reach the Back button: $(last_line | cut -c1-160)"
# Held for a few updates, as a finger does, so the press and the release land in different ones.
xdotool mousedown 1
now=$(frame_now)
wait_for frame_at_least $((now + 3)) || fail "the game stopped with the button held"
xdotool mouseup 1
wait_for in_state MenuState || fail "clicking Back did not return to the title menu"

# The black bars: at 1400 x 960 the picture is shown at scale 2, 60 pixels from either side. The
# resize maps the still pointer again (window (1180, 920) is game (560, 460) now). Over the bars
# the desktop's pointer shows and the game's does not; back over the picture, the other way round.
xdotool windowsize "$win" 1400 960
wait_for window_size 1400 960 || fail "the window did not take the size 1400 x 960"
wait_for pointer_at 560 460 ||
    fail "after the resize the pointer at window (1180, 920) is not game (560, 460): $(last_line | cut -c1-160)"
move_to --window "$win" 30 480 0 240 || fail "pointer over the bar is not at the picture's edge: $(last_line | cut -c1-160)"
wait_for cursor_is shown || fail "the desktop's pointer is hidden over the black bars"
last_line | grep -q '"screenX":0,"screenY":240,"visible":false' ||
    fail "the game's cursor shows while the pointer is over the black bars: $(last_line | cut -c1-160)"
move_to --window "$win" 700 480 320 240 || fail "pointer at window (700, 480) is not game (320, 240): $(last_line | cut -c1-160)"
wait_for cursor_is hidden || fail "the desktop's pointer shows over the picture again"

# Another window takes the focus, as a second program opening on the display does.
other=
steal_focus() {
    xmessage -geometry +1300+1000 -title elsewhere "elsewhere" > /dev/null 2>&1 &
    other=$!
    find_other() { xdotool search --name '^elsewhere$' > "$tmp/other" 2> /dev/null; }
    wait_for find_other || fail "the other window did not appear"
    local o
    o=$(head -n 1 "$tmp/other")
    if [ -n "${KORVESSA_WM:-}" ]; then
        xdotool windowactivate --sync "$o" 2> /dev/null
    else
        xdotool windowfocus --sync "$o" 2> /dev/null
    fi
    focus_elsewhere() { [ "$(xdotool getwindowfocus 2> /dev/null)" != "$win" ]; }
    wait_for focus_elsewhere || fail "the game's window kept the focus"
}
give_back() {
    kill "$other" 2> /dev/null
    wait "$other" 2> /dev/null
    other=
    focus
}

# A scripted run does not pause when the focus goes: 120 updates after it went, it is still
# running (where nobody gives the focus back, a pause would never end).
focus
steal_focus
now=$(frame_now)
wait_for frame_at_least $((now + 120)) || fail "the scripted run stopped when its window lost the focus"
give_back

# Closing the window, as its close button does (WM_DELETE_WINDOW), ends the game with 0.
close_window() {
    python3 - "$1" << 'PY' || fail "could not send WM_DELETE_WINDOW"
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

}
closed_with_0() {
    close_window "$win"
    wait_for eval '! kill -0 "$pid" 2> /dev/null' ||
        fail "the game is still running 20 s after its window was closed"
    wait "$pid"
    code=$?
    pid=
    [ "$code" -eq 0 ] || fail "closing the window ended the game with exit code $code"
    # Nothing on stderr but, with no sound card, our one warning (ALSA's own lines are kept quiet).
    if grep -v '^korvessa: warning: no audio device' "$tmp/err" | grep -q .; then
        fail "unexpected output on stderr"
    fi
}
closed_with_0

# A run with neither a script nor a frame limit pauses when the focus goes: no update runs, the
# frozen picture says "Paused", and the desktop's pointer shows over it. Back in focus it goes on.
trace=$tmp/pause.jsonl
SDL_VIDEODRIVER=x11 LD_PRELOAD="$dri" "$game" --trace "$trace" > "$tmp/out" 2> "$tmp/err" &
pid=$!
wait_for frame_at_least 1 || fail "the game did not start again"
# (The last game's window is gone with it: the one found is the new game's.)
wait_for find_window || fail "no new window titled Korvessa appeared"
win=$(head -n 1 "$tmp/win")
wait_for window_size 640 480 || fail "the second window is not 640 x 480"
move_to --window "$win" 330 250 330 250 || fail "pointer at window (330, 250) is not game (330, 250): $(last_line | cut -c1-160)"
wait_for cursor_is hidden || fail "the desktop's pointer shows over the picture"
focus
# The trace is written through a buffer smaller than a third of a second of lines, so a file
# that does not grow for that long means no updates ran.
trace_size() { stat -c %s "$trace"; }
quiet_for() {
    local before
    before=$(trace_size)
    sleep "$1"
    [ "$(trace_size)" -eq "$before" ]
}
growing() { ! quiet_for 0.3; }
wait_for growing || fail "the game is not running with its window focused"
steal_focus
# The pause shows the desktop's pointer: from then on nothing may run.
wait_for cursor_is shown || fail "the desktop's pointer is hidden while paused"
quiet_for 1.5 || fail "updates ran while the window had no focus"
# Frozen, and saying so: the white letters of "Paused" across the middle of the window (nothing
# else there is pure white under the dimmed band).
import -window "$win" "$tmp/paused.png" || fail "cannot take a screenshot of the paused window"
white=$(convert "$tmp/paused.png" -crop 160x40+240+220 +repage -fill black +opaque white \
    -fill white -opaque white -format '%[fx:round(mean*w*h)]' info:)
[ "$white" -ge 25 ] 2> /dev/null || fail "the paused picture shows no \"Paused\" ($white white pixels)"
import -window "$win" "$tmp/paused2.png"
[ "$(differing "$tmp/paused.png" "$tmp/paused2.png")" -eq 0 ] || fail "the paused picture is not frozen"
give_back
wait_for cursor_is hidden || fail "the desktop's pointer still shows after the game resumed"
wait_for growing || fail "the game did not resume when its window got the focus back"
closed_with_0

# A run of so many updates ends on its own however the focus goes: it does not pause.
trace=$tmp/frames.jsonl
SDL_VIDEODRIVER=x11 LD_PRELOAD="$dri" "$game" --frames 300 --trace "$trace" > "$tmp/out" 2> "$tmp/err" &
pid=$!
wait_for frame_at_least 1 || fail "the game did not start again"
wait_for find_window || fail "no new window titled Korvessa appeared"
win=$(head -n 1 "$tmp/win")
focus
steal_focus
wait_for eval '! kill -0 "$pid" 2> /dev/null' || fail "the run of 300 updates did not end with the focus elsewhere"
wait "$pid"
code=$?
pid=
give_back
[ "$code" -eq 0 ] || fail "the run of 300 updates ended with exit code $code"
[ "$(wc -l < "$trace")" -eq 300 ] || fail "the run of 300 updates wrote $(wc -l < "$trace") trace lines"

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
