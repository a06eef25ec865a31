#!/bin/bash
# The build keeps the layers apart: compiled as a file of its layer is (the same compiler, flags
# and include roots, from compile_commands.json), an include of a layer above fails and an include
# of its own layer or one below compiles. The game never sees SDL's headers.
# $1 = the korvessa executable, $2 = the build folder.
set -u
build=$2
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
db="$build/compile_commands.json"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/support/need.sh"
need jq
[ -f "$db" ] || fail "no $db"

# The compile command of one source file of a layer, with that file swapped for a probe.
command_for() {
    jq -r --arg f "$src/$1" '.[] | select(.file == $f) | .command' "$db" | head -1
}

# probe LAYER_SOURCE INCLUDE EXPECT(ok|fails)
probe() {
    local cmd
    cmd=$(command_for "$1")
    [ -n "$cmd" ] || fail "$1 is not in $db"
    printf '#include %s\n' "$2" > "$tmp/probe.cpp"
    # Compile only: the probe replaces the file and its object goes to the scratch folder.
    cmd=${cmd//"$src/$1"/"$tmp/probe.cpp"}
    cmd=$(sed -E "s# -o [^ ]+# -o $tmp/probe.o#; s# -M[DFT] ?[^ ]*##g" <<< "$cmd")
    if (cd "$build" && eval "$cmd") > "$tmp/out" 2>&1; then
        [ "$3" = ok ] || fail "$1's layer can include $2"
    else
        [ "$3" = fails ] || fail "$1's layer cannot include $2: $(head -3 "$tmp/out")"
    fi
}

platform=src/platform/Log.cpp
framework=src/flixel/FlxG.cpp
game=src/game/screens/PlayState.cpp

probe "$platform" '"platform/Input.h"' ok
probe "$platform" '"flixel/FlxG.h"' fails
probe "$platform" '"game/entities/Player.h"' fails
probe "$platform" '"game/screens/PlayState.h"' fails

probe "$framework" '"platform/Window.h"' ok
probe "$framework" '"flixel/FlxGame.h"' ok
probe "$framework" '"game/entities/Player.h"' fails
probe "$framework" '"game/screens/PlayState.h"' fails
probe "$framework" '<SDL.h>' fails

probe "$game" '"flixel/FlxG.h"' ok
probe "$game" '"game/run/Controls.h"' ok
probe "$game" '<SDL.h>' fails

echo "layers: each layer sees itself and the layers below, nothing above"
