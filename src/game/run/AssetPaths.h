/*
 * Holds relative paths as compile-time string constants, one per data file, and gathers them in a
 * single array that can be looped over. There is no state and nothing to construct: the pointers
 * refer to string literals, so they stay valid for the whole run. The array is built from the
 * named constants rather than from repeated text, so changing a path in its constant changes the
 * array entry too. The link does not work the other way: a new constant reaches the array only
 * when it is also listed there and the array's size is raised to match.
 */
#pragma once
#include <array>

// The catalogue of every data file the game ships with. Loading code writes the literal paths;
// these constants are kept so that tools and tests can walk the whole set.
class AssetPaths {
  public:
    // A constant's name is the file's base name, two underscores and the extension, so
    // arrow_fire.png becomes arrow_fire__png. The folder is not part of the name, which means two
    // files with the same name in different folders would clash here. The array size below is the
    // sum of the groups: 24 images, 6 map files and 14 entries under sounds make 44. Listing more
    // entries than that does not compile, while listing fewer leaves null pointers at the end of
    // the array.
    static constexpr const char* arrow__png = "assets/images/arrow.png";
    static constexpr const char* arrow_fire__png = "assets/images/arrow_fire.png";
    static constexpr const char* bow_arm__png = "assets/images/bow_arm.png";
    static constexpr const char* cloud__png = "assets/images/cloud.png";
    static constexpr const char* crank__png = "assets/images/crank.png";
    static constexpr const char* crown__png = "assets/images/crown.png";
    static constexpr const char* cursor__png = "assets/images/cursor.png";
    static constexpr const char* curtain__png = "assets/images/curtain.png";
    static constexpr const char* door__png = "assets/images/door.png";
    static constexpr const char* drawbridge__png = "assets/images/drawbridge.png";
    static constexpr const char* enemy__png = "assets/images/enemy.png";
    static constexpr const char* help__png = "assets/images/help.png";
    static constexpr const char* horse__png = "assets/images/horse.png";
    static constexpr const char* level__png = "assets/images/level.png";
    static constexpr const char* menu__png = "assets/images/menu.png";
    static constexpr const char* mountains__png = "assets/images/mountains.png";
    static constexpr const char* painting__png = "assets/images/painting.png";
    static constexpr const char* player__png = "assets/images/player.png";
    static constexpr const char* rack__png = "assets/images/rack.png";
    static constexpr const char* sword_arm__png = "assets/images/sword_arm.png";
    static constexpr const char* throne__png = "assets/images/throne.png";
    static constexpr const char* torch__png = "assets/images/torch.png";
    static constexpr const char* tree__png = "assets/images/tree.png";
    static constexpr const char* win_arrow__png = "assets/images/win_arrow.png";
    // Each level has its own folder holding a map and a tile sheet, and the level number appears
    // in both the folder and the file names. Adding a level this way means two constants and two
    // array entries.
    static constexpr const char* level1_map__tmx = "assets/maps/level1/level1_map.tmx";
    static constexpr const char* level1_tiles__png = "assets/maps/level1/level1_tiles.png";
    static constexpr const char* level2_map__tmx = "assets/maps/level2/level2_map.tmx";
    static constexpr const char* level2_tiles__png = "assets/maps/level2/level2_tiles.png";
    static constexpr const char* level3_map__tmx = "assets/maps/level3/level3_map.tmx";
    static constexpr const char* level3_tiles__png = "assets/maps/level3/level3_tiles.png";
    static constexpr const char* arrow_hit__mp3 = "assets/sounds/arrow_hit.mp3";
    static constexpr const char* bell__mp3 = "assets/sounds/bell.mp3";
    static constexpr const char* bow_release__mp3 = "assets/sounds/bow_release.mp3";
    static constexpr const char* bridge__mp3 = "assets/sounds/bridge.mp3";
    // A text file among the sounds: code that walks the array cannot tell the kind of a file from
    // its folder and has to look at the extension.
    static constexpr const char* credits__txt = "assets/sounds/credits.txt";
    static constexpr const char* crown_get__mp3 = "assets/sounds/crown_get.mp3";
    static constexpr const char* enemy_hey__mp3 = "assets/sounds/enemy_hey.mp3";
    static constexpr const char* tobb_saying1__mp3 = "assets/sounds/tobb_saying1.mp3";
    static constexpr const char* tobb_saying2__mp3 = "assets/sounds/tobb_saying2.mp3";
    static constexpr const char* tobb_saying3__mp3 = "assets/sounds/tobb_saying3.mp3";
    static constexpr const char* tobb_saying4__mp3 = "assets/sounds/tobb_saying4.mp3";
    static constexpr const char* menu__mp3 = "assets/sounds/menu.mp3";
    static constexpr const char* music__mp3 = "assets/sounds/music.mp3";
    static constexpr const char* win__mp3 = "assets/sounds/win.mp3";

    // Every path above, in catalogue order.
    static constexpr std::array<const char*, 44> allFiles = {
        arrow__png,        arrow_fire__png, bow_arm__png,      cloud__png,        crank__png,
        crown__png,        cursor__png,     curtain__png,      door__png,         drawbridge__png,
        enemy__png,        help__png,       horse__png,        level__png,        menu__png,
        mountains__png,    painting__png,   player__png,       rack__png,         sword_arm__png,
        throne__png,       torch__png,      tree__png,         win_arrow__png,    level1_map__tmx,
        level1_tiles__png, level2_map__tmx, level2_tiles__png, level3_map__tmx,   level3_tiles__png,
        arrow_hit__mp3,    bell__mp3,       bow_release__mp3,  bridge__mp3,       credits__txt,
        crown_get__mp3,    enemy_hey__mp3,  tobb_saying1__mp3, tobb_saying2__mp3, tobb_saying3__mp3,
        tobb_saying4__mp3, menu__mp3,       music__mp3,        win__mp3,
    };
};
