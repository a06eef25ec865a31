#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_image, SDL2_mixer, zlib, zstd, pugixml)
# with emscripten, from Debian's own source packages, and prints the folder that holds them.
#
#   web/build-deps.sh BUILD_DIR
#
# The machine's apt configuration is left alone: the source lists, apt's state and the downloads
# live under BUILD_DIR/apt. The result goes to a cache folder named after the versions of
# everything that went into it (the six source packages, emscripten and this script), so a build
# is reused until one of them changes; set KORVESSA_WEB_CACHE to put that cache elsewhere.
# Everything it prints except the last line goes to stderr.
set -euo pipefail

build_dir=$(realpath -m "${1:?usage: build-deps.sh BUILD_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
jobs=${JOBS:-6}
# (Without a HOME, as in some CI runners, the cache lives in the build folder.)
cache_root=${KORVESSA_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-$build_dir}/.cache}/korvessa-web}
sources=(libsdl2 libsdl2-image libsdl2-mixer zlib libzstd pugixml)

log() { echo "build-deps: $*" >&2; }

# --- a private apt: Debian's main archive (the suites this machine uses), source indexes only ---
apt_dir=$build_dir/apt
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/src"
: >"$apt_dir/parts/debian-src.sources"
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 stanzas of binary archives become source ones; the security archive has no copy of
    # these sources, so it is left out.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && !/security/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
        "$f" >>"$apt_dir/parts/debian-src.sources"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" | grep -v security >>"$apt_dir/parts/debian-src.list" || true
done
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "Dir::State::status=/var/lib/dpkg/status" -o "Debug::NoLocking=1"
          -o "APT::Sandbox::User=root")

# The source indexes are fetched again when older than a day, so a new Debian point release
# (a new version of one of the libraries) is noticed without asking the archive on every build.
stamp=$apt_dir/lists/.updated
if [ -z "$(find "$stamp" -mmin -1440 2>/dev/null)" ]; then
    log "reading Debian's source indexes"
    apt-get "${apt_opts[@]}" -qq update >&2
    touch "$stamp"
fi

declare -A version
for p in "${sources[@]}"; do
    v=$(apt-cache "${apt_opts[@]}" showsrc "$p" 2>/dev/null |
        awk -v p="$p" '$1 == "Package:" { ours = ($2 == p) } ours && $1 == "Version:" { print $2 }' |
        sort -V | tail -n1)
    if [ -z "$v" ]; then
        echo "build-deps: error: Debian's source package $p not found (is the archive reachable?)" >&2
        exit 1
    fi
    version[$p]=$v
done

# (sed reads to the end: head would leave emcc writing into a closed pipe, which pipefail counts)
emcc_version=$(emcc --version | sed -n 1p)
key=$( {
    for p in "${sources[@]}"; do echo "$p ${version[$p]}"; done
    echo "$emcc_version"
    sha256sum "$0" | cut -d' ' -f1
} | sha256sum | cut -c1-16)
out=$cache_root/deps-$key

# Builds for other versions go once nothing has used them for a week ("done" is touched on use).
# Only while no build is running, so that a half-made one is never taken for an old one.
prune() {
    (
        flock -n 8 || exit 0
        for d in "$cache_root"/deps-*; do
            [ -d "$d" ] && [ "$d" != "$out" ] || continue
            if [ -z "$(find "$d/done" -mtime -7 2>/dev/null)" ]; then
                rm -rf "$d"
            fi
        done
        rm -rf "$cache_root"/work.*
    ) 8>"$cache_root/lock"
}

if [ -f "$out/done" ]; then
    log "reusing $out"
    touch "$out/done"
    prune
    echo "$out"
    exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/lock"
flock 9
if [ -f "$out/done" ]; then
    echo "$out"
    exit 0
fi

start=$(date +%s)
# Built in place (the installed CMake files remember where); "done" marks a finished build.
rm -rf "$out"
mkdir -p "$out/prefix"
prefix=$out/prefix
work=$(mktemp -d "$cache_root/work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Debian's emscripten cache is frozen (nothing can be built into it, so its ports cannot be
# used), but it holds every system library these builds and the game link: they use it as it is.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# --- the sources: signed, hash-checked Debian source packages, unpacked with their patches ---
declare -A dir
for p in "${sources[@]}"; do
    d=$apt_dir/src/$p-${version[$p]}
    if [ ! -f "$d.unpacked" ]; then
        log "fetching $p ${version[$p]}"
        rm -rf "$d" "$d.dl"
        mkdir -p "$d.dl"
        (cd "$d.dl" && apt-get "${apt_opts[@]}" -qq source --download-only "$p=${version[$p]}" >&2)
        # apt checked the files against the signed index; dpkg-source checks them against the
        # .dsc and applies Debian's patches.
        dpkg-source -x "$d.dl"/*.dsc "$d" >/dev/null 2>"$d.log" || { cat "$d.log" >&2; exit 1; }
        rm -rf "$d.dl"
        touch "$d.unpacked"
    fi
    dir[$p]=$d
done

flags="-O2 -fexceptions"
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags")

build_cmake() {  # NAME SOURCE_DIR CMAKE_ARGS... (JOBS_NOW: parallel compiles)
    local name=$1 src=$2 j=${JOBS_NOW:-$jobs}
    shift 2
    log "building $name"
    emcmake cmake -S "$src" -B "$work/b-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 &&
        cmake --build "$work/b-$name" -j "$j" >>"$work/$name.log" 2>&1 &&
        cmake --install "$work/b-$name" >>"$work/$name.log" 2>&1 ||
        { tail -n 40 "$work/$name.log" >&2; echo "build-deps: error: $name failed" >&2; return 1; }
}

build_zlib() {
    # Debian's zlib source lacks the files its CMake build expects; its own configure works.
    log "building zlib"
    cp -a "${dir[zlib]}" "$work/b-zlib"
    (cd "$work/b-zlib" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j 2 install) >"$work/zlib.log" 2>&1 ||
        { tail -n 40 "$work/zlib.log" >&2; echo "build-deps: error: zlib failed" >&2; return 1; }
}

# SDL2's configure step is the long one; the small libraries build beside it.
build_cmake sdl2 "${dir[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_TESTS=OFF &
sdl=$!
build_zlib &
zl=$!
JOBS_NOW=2 build_cmake zstd "${dir[libzstd]}/build/cmake" -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF \
    -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON -DZSTD_MULTITHREAD_SUPPORT=OFF \
    -DZSTD_LEGACY_SUPPORT=OFF &
zs=$!
JOBS_NOW=2 build_cmake pugixml "${dir[pugixml]}" -DPUGIXML_BUILD_TESTS=OFF &
pu=$!
wait $zl
wait $zs
wait $pu
wait $sdl

# PNG through the bundled stb decoder (no libpng), MP3 through the bundled dr_mp3 (no mpg123).
# "Vendored" keeps SDL2_image's installed CMake file from asking for libpng; with the stb backend
# and every other format off, nothing vendored is built.
JOBS_NOW=3 build_cmake sdl2_image "${dir[libsdl2-image]}" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF &
im=$!
JOBS_NOW=3 build_cmake sdl2_mixer "${dir[libsdl2-mixer]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF &
mx=$!
wait $im
wait $mx

for p in "${sources[@]}"; do echo "$p ${version[$p]}"; done >"$prefix/versions.txt"
echo "$emcc_version" >>"$prefix/versions.txt"
touch "$out/done"
flock -u 9
prune
log "built in $(($(date +%s) - start)) s into $out"
echo "$out"
