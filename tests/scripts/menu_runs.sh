#!/bin/bash
# The menus played by the real executable from start-up, once with the keyboard only, once with
# the gamepad only and with the mouse only (tests/runs/menu_*.txt), checked against the trace:
# the screens visited in order, the level entered each time, the button focused when it was
# entered, the device in use and the music.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
runs="$(cd "$(dirname "$0")/../runs" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/need.sh"
need jq

# play NAME: runs tests/runs/NAME.txt headless into $tmp/NAME.jsonl.
play() {
    "$game" --headless --seed 1 --input "$runs/$1.txt" --trace "$tmp/$1.jsonl" --frames 2000 \
        2> "$tmp/$1.err" || fail "$1: exited with $? ($(head -1 "$tmp/$1.err"))"
    [ -s "$tmp/$1.jsonl" ] || fail "$1: no trace written"
}

# visits NAME: the screens in the order the run saw them, one per line, a level as PlayState:N.
visits() {
    jq -r 'if .state == "PlayState" then "PlayState:\(.levelOn)" else .state end' "$tmp/$1.jsonl" |
        uniq
}

# expect_visits NAME SCREEN...: the run went through exactly these screens.
expect_visits() {
    local name=$1
    shift
    local want got
    want=$(printf '%s\n' "$@")
    got=$(visits "$name")
    [ "$got" = "$want" ] || fail "$name: screens visited were
$got
expected
$want"
}

# expect_entries NAME: in the update before each level started, the level select had that
# level's "Enter" focused (level 1 at (175,245), 2 at (400,245), 3 at (285,450)).
expect_entries() {
    local bad
    bad=$(jq -s -r '
        [range(1; length) as $i | select(.[$i].state == "PlayState" and .[$i - 1].state == "LevelSelect")
         | {level: .[$i].levelOn, focus: (.[$i - 1].buttons[] | select(.focused) | [.x, .y])}]
        | map(select(.focus != ({"1": [175, 245], "2": [400, 245], "3": [285, 450]}[.level | tostring])))
        | .[] | "level \(.level) entered with \(.focus) focused"' "$tmp/$1.jsonl")
    [ -z "$bad" ] || fail "$1: $bad"
}

# expect_music NAME: the menu music plays on every menu screen (it stops in the update that
# launches a level, the last one before the level starts); a level never hears it.
expect_music() {
    local bad
    bad=$(jq -s -r '
        . as $t | range(0; length) as $i | $t[$i] as $u
        | select(
            ($u.state != "PlayState" and ($t[$i + 1].state // "") != "PlayState"
             and ($u.music.path != "assets/sounds/menu.mp3" or $u.music.playing != true)) or
            ($u.state == "PlayState" and $u.music.path == "assets/sounds/menu.mp3" and $u.music.playing))
        | $u.frame' "$tmp/$1.jsonl" | head -1)
    [ -z "$bad" ] || fail "$1: wrong music in update $bad: $(sed -n "${bad}p" "$tmp/$1.jsonl" | jq -c .music)"
}

# expect_no_gamepad NAME: the gamepad is never the device in use.
expect_no_gamepad() {
    local bad
    bad=$(jq -r 'select(.usingGamepad) | .frame' "$tmp/$1.jsonl" | head -1)
    [ -z "$bad" ] || fail "$1: usingGamepad is true in update $bad"
}

# expect_gamepad_only NAME: every pad button press makes the gamepad the device in use in its
# own update, and the pointer never moves on the screen. (Leaving a level resets the camera,
# which counts as a mouse move until the next pad input, as it does in play.)
expect_gamepad_only() {
    local frame
    for frame in $(awk '$2 == "pad" && $3 == "down" { print $1 }' "$runs/$1.txt"); do
        sed -n "${frame}p" "$tmp/$1.jsonl" | jq -e '.usingGamepad' > /dev/null ||
            fail "$1: pad press in update $frame did not switch to the gamepad"
    done
    jq -e -s 'map([.mouse.screenX, .mouse.screenY]) | unique | length == 1' "$tmp/$1.jsonl" \
        > /dev/null || fail "$1: the pointer moved"
}

# --- keyboard only ---
play menu_keyboard
expect_visits menu_keyboard MenuState LevelSelect PlayState:1 MenuState LevelSelect PlayState:2 \
    MenuState LevelSelect PlayState:3 MenuState LevelSelect MenuState HelpState MenuState
expect_entries menu_keyboard
expect_music menu_keyboard
expect_no_gamepad menu_keyboard
jq -e -s '[.[] | select(.state == "HelpState") | .gamepadHelpVisible] | all(. == false)' \
    "$tmp/menu_keyboard.jsonl" > /dev/null || fail "menu_keyboard: controller panel shown"

# --- gamepad only ---
play menu_gamepad
expect_visits menu_gamepad MenuState LevelSelect PlayState:1 MenuState LevelSelect PlayState:2 \
    MenuState LevelSelect PlayState:3 MenuState LevelSelect MenuState HelpState MenuState
expect_entries menu_gamepad
expect_music menu_gamepad
expect_gamepad_only menu_gamepad
jq -e -s '[.[] | select(.state == "HelpState") | .gamepadHelpVisible] | length > 0 and all(. == true)' \
    "$tmp/menu_gamepad.jsonl" > /dev/null || fail "menu_gamepad: controller panel not shown"
# The screen shows the cursor as it opens; the next poll hides it again for the gamepad.
jq -e -s '[.[] | select(.state == "HelpState") | .mouse.visible] | .[1:] | all(. == false)' \
    "$tmp/menu_gamepad.jsonl" > /dev/null || fail "menu_gamepad: cursor shown on the help screen"

# --- mouse only (a level cannot be left with the mouse, so one run per level) ---
play menu_mouse
expect_visits menu_mouse MenuState HelpState MenuState LevelSelect MenuState LevelSelect PlayState:1
expect_entries menu_mouse
expect_music menu_mouse
expect_no_gamepad menu_mouse
for level in 2 3; do
    play menu_mouse_level$level
    expect_visits menu_mouse_level$level MenuState LevelSelect PlayState:$level
    expect_entries menu_mouse_level$level
    expect_music menu_mouse_level$level
    expect_no_gamepad menu_mouse_level$level
done

# The title menu's shower keeps about ten arrows a second in the air (three-second lives).
jq -e -s '[.[] | select(.state == "MenuState") | .particles] | max > 0' "$tmp/menu_keyboard.jsonl" \
    > /dev/null || fail "menu_keyboard: no arrows on the title menu"

# The same script and seed give the same run.
"$game" --headless --seed 1 --input "$runs/menu_keyboard.txt" --trace "$tmp/again.jsonl" \
    --frames 2000 2> /dev/null || fail "menu_keyboard (again): exited with $?"
cmp -s "$tmp/menu_keyboard.jsonl" "$tmp/again.jsonl" || fail "menu_keyboard: two runs differ"
echo "ok"
