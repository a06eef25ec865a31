#!/bin/bash
# `make package`'s Debian package: it names the libraries the game needs, and unpacked into a
# scratch root it holds the game, its data, the menu entry and the icon under /usr, and the game
# plays from there (headless) and checks a shipped level.
# $1 = the korvessa executable, $2 = the build folder.
set -u
build=$2
. "$(dirname "$0")/support/need.sh"
need cpack dpkg-deb
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp/debs") > "$tmp/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -20 "$tmp/cpack.log")"
debs=("$tmp"/debs/korvessa_*.deb)
[ -f "${debs[0]}" ] || fail "no korvessa_*.deb was made: $(ls "$tmp/debs")"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = korvessa ] || fail "the package is not called korvessa"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libpng16-16 libpugixml1v5 zlib1g libzstd1; do
    echo "$depends" | grep -q "\(^\|, \)$lib\( \|,\|$\)" || fail "the package does not depend on $lib: $depends"
done
dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb -x failed"
[ -z "$(find "$tmp/root" -path "$tmp/root/usr" -prune -o -type f -print)" ] ||
    fail "the package installs outside /usr: $(find "$tmp/root" -path "$tmp/root/usr" -prune -o -type f -print)"
. "$(dirname "$0")/support/installed_game.sh"
check_installed "$tmp/root/usr"
echo "ok"
