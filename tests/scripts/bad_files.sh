#!/bin/bash
# Every required data file in turn missing, empty, cut in half, full of junk or of another
# kind: start-up stops with exit code 1 and one line that names the file. Broken maps given
# with --map or shipped in place of a level, and sprite sheets smaller than one frame, end the
# same way. Run against the sanitizer build, one line also means no sanitizer report.
# $1 = the korvessa executable, $2 = the build folder.
set -u
game=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../fixtures
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# One intact copy; each case gets a hard-linked tree of it, so a case costs almost no disk.
# The broken file is removed before it is rewritten, so the intact copy never changes.
base=$tmp/base
mkdir -p "$base"
cp "$game" "$base/korvessa"
cp -r "$build/assets" "$build/manifest" "$base/"
(cd / && "$base/korvessa" --headless --frames 2) > /dev/null 2> "$tmp/err" ||
    fail "the intact copy failed to start: $(cat "$tmp/err")"
[ -s "$tmp/err" ] && fail "the intact copy printed: $(cat "$tmp/err")"

# Listed in the catalogue but never loaded, so start-up does not look at them.
unused=" assets/images/arrow_fire.png assets/images/curtain.png assets/images/rack.png assets/sounds/credits.txt "

# Writes case $1 to $tmp/cases/$1.result: "ok" or the reason it failed.
# Arguments: name, file to break (relative), mode, expected message start, game options...
run_case() {
    local name=$1 file=$2 mode=$3 expect=$4
    shift 4
    local dir=$tmp/cases/$name
    mkdir -p "$dir"
    cp -al "$base/." "$dir/"
    local target=$dir/$file
    if [ -n "$file" ]; then
        local size
        size=$(stat -c %s "$base/$file")
        rm -f "$target"
        case $mode in
            missing) ;;
            empty) : > "$target" ;;
            truncated) head -c $((size / 2)) "$base/$file" > "$target" ;;
            garbage) yes 'GARBAGE0123456789' | head -c "$size" > "$target" ;;
            otherkind)
                # An image where a sound or map belongs, a sound where an image belongs.
                case $file in
                    *.png) cp "$base/assets/sounds/win.mp3" "$target" ;;
                    *) cp "$base/assets/images/player.png" "$target" ;;
                esac ;;
            tiny) cp "$fixtures/badfiles/tiny_10x10.png" "$target" ;;
            map:*) cp "${mode#map:}" "$target" ;;
        esac
    fi
    (cd / && timeout 120 "$dir/korvessa" --headless "$@") > "$dir/out" 2> "$dir/err"
    local code=$?
    local why=""
    if [ "$code" -ne 1 ]; then
        why="exit code $code, expected 1"
    elif [ "$(wc -l < "$dir/err")" -ne 1 ]; then
        why="expected one line, got $(wc -l < "$dir/err")"
    else
        case $(cat "$dir/err") in
            "korvessa: error: $expect"*) ;;
            *) why="the line does not start with 'korvessa: error: $expect'" ;;
        esac
    fi
    if [ -z "$why" ]; then
        echo ok > "$tmp/cases/$name.result"
    else
        { echo "$why"; head -c 2000 "$dir/err"; } > "$tmp/cases/$name.result"
    fi
    rm -rf "$dir"
}
export -f run_case
export tmp base fixtures

mkdir -p "$tmp/cases"
: > "$tmp/list"
required=$(grep -o '"path": *"[^"]*"' "$base/manifest/default.json" | sed 's/.*"\([^"]*\)"$/\1/')
[ "$(echo "$required" | wc -l)" -ge 30 ] || fail "the manifest lists too few files: $required"
for file in $required; do
    case $unused in *" $file "*) continue ;; esac
    for mode in missing empty truncated garbage otherkind; do
        echo "$(echo "$file" | tr / _)-$mode $file $mode $file: --frames 2" >> "$tmp/list"
    done
done

# Sprite sheets cut into frames: a 10 x 10 picture holds not even one of them.
for sheet in player enemy crank crown horse torch painting tree win_arrow; do
    file=assets/images/$sheet.png
    echo "$sheet-tiny $file tiny $file: --frames 3 --level 1" >> "$tmp/list"
done

# A broken map played with --map gets the map reader's message, naming the map.
for map in "$fixtures"/tiled/broken/*.tmx; do
    echo "map-$(basename "$map" .tmx) - none $map: --frames 3 --map $map" >> "$tmp/list"
done

# The same kind of damage in a shipped level passes the start-up look (it is a <map>) and is
# found when the level is built, straight away or after walking there through the menus.
level=assets/maps/level1/level1_map.tmx
printf "10 key down ENTER\n11 key up ENTER\n30 key down ENTER\n31 key up ENTER\n" > "$tmp/menus.txt"
for broken in bad_base64 csv_out_of_range no_data tileset_no_firstgid; do
    echo "level1-$broken $level map:$fixtures/tiled/broken/$broken.tmx $level: --frames 3 --level 1" >> "$tmp/list"
    echo "menus-$broken $level map:$fixtures/tiled/broken/$broken.tmx $level: --frames 60 --input $tmp/menus.txt" >> "$tmp/list"
done

# "-" stands for no file to break.
sed -i 's/^\([^ ]*\) - none /\1 "" none /' "$tmp/list"
jobs=$(nproc 2> /dev/null || echo 2)
xargs -P "$jobs" -L 1 bash -c 'run_case "$@"' _ < "$tmp/list"

total=0
failed=0
for result in "$tmp"/cases/*.result; do
    total=$((total + 1))
    if [ "$(head -1 "$result")" != ok ]; then
        failed=$((failed + 1))
        echo "FAIL: $(basename "$result" .result): $(cat "$result")" >&2
    fi
done
[ "$total" -eq "$(wc -l < "$tmp/list")" ] || fail "only $total of $(wc -l < "$tmp/list") cases ran"
[ "$failed" -eq 0 ] || fail "$failed of $total bad-file cases failed"
echo "ok: $total bad-file cases"
