# Shared by the tests that play the game from a copy of the build folder's data (sourced, not a
# test of its own): the executable and what it finds beside itself, the data, the manifest and
# the window icon, as an install holds them.
# copy_build_tree GAME BUILD DEST
copy_build_tree() {
    mkdir -p "$3"
    cp "$1" "$3/korvessa"
    cp -r "$2/assets" "$2/manifest" "$2/korvessa.png" "$3/"
}
