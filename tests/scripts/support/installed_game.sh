# Shared by install.sh and package.sh (sourced, not a test of its own): an installed tree under
# PREFIX is complete and the game plays from there. Needs fail() and $tmp from the caller.
# check_installed PREFIX
check_installed() {
    local prefix=$1
    local game="$prefix/bin/korvessa"
    for f in bin/korvessa share/korvessa/manifest/default.json share/korvessa/korvessa.png \
             share/korvessa/assets/maps/level1/level1_map.tmx share/korvessa/assets/images/cursor.png \
             share/applications/korvessa.desktop share/icons/hicolor/64x64/apps/korvessa.png; do
        [ -f "$prefix/$f" ] || fail "the install has no $f"
    done
    [ -x "$game" ] || fail "the installed game is not executable"
    grep -q '^Exec=korvessa %f$' "$prefix/share/applications/korvessa.desktop" ||
        fail "the menu entry does not start korvessa (with the file it is given)"
    # "Open with Korvessa" on a Tiled map: the type Tiled itself declares for .tmx files.
    grep -q '^MimeType=application/x-tiled-tmx;$' "$prefix/share/applications/korvessa.desktop" ||
        fail "the menu entry does not declare the Tiled map type"
    local tiled_mime=/usr/share/mime/packages/org.mapeditor.Tiled.xml
    if [ -f "$tiled_mime" ]; then
        grep -q 'mime-type type="application/x-tiled-tmx"' "$tiled_mime" ||
            fail "Tiled's own MIME file no longer names application/x-tiled-tmx"
    fi
    if command -v desktop-file-validate > /dev/null; then
        desktop-file-validate "$prefix/share/applications/korvessa.desktop" > "$tmp/validate" 2>&1 ||
            fail "the menu entry is not valid: $(cat "$tmp/validate")"
    fi
    grep -q '^Icon=korvessa$' "$prefix/share/applications/korvessa.desktop" ||
        fail "the menu entry does not name the icon"
    # Started from elsewhere, with the build tree out of reach of its own folder, it plays.
    (cd / && "$game" --headless --frames 30) 2> "$tmp/err" ||
        fail "the installed game failed to run: $(cat "$tmp/err")"
    (cd / && "$game" --headless --level 3 --frames 30) 2> "$tmp/err" ||
        fail "the installed game failed to play level 3: $(cat "$tmp/err")"
    (cd / && "$game" --check-map "$prefix/share/korvessa/assets/maps/level2/level2_map.tmx") \
        > "$tmp/out" 2> "$tmp/err" ||
        fail "an installed level does not check clean: $(cat "$tmp/out" "$tmp/err")"
    grep -q ': ok$' "$tmp/out" || fail "the installed level's check said: $(cat "$tmp/out")"
    # The starter level a level maker copies checks clean and plays, copied anywhere.
    cp -r "$prefix/share/korvessa/starter" "$tmp/mylevel" || fail "the install has no starter level"
    (cd / && "$game" --check-map "$tmp/mylevel/starter.tmx") > "$tmp/out" 2> "$tmp/err" ||
        fail "the starter level does not check clean: $(cat "$tmp/out" "$tmp/err")"
    (cd / && "$game" --headless --map "$tmp/mylevel/starter.tmx" --frames 120 \
        --referee "$tmp/referee.txt") 2> "$tmp/err" ||
        fail "the starter level does not play: $(cat "$tmp/err")"
}
