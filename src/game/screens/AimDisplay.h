#pragma once
#include <cstdint>

namespace flixel {
class FlxBitmapText;
class FlxSprite;
}  // namespace flixel

namespace velmoor {
class Player;
}  // namespace velmoor

// What the archer sees of his aim: the crosshair out along the bow while he can shoot (the
// mouse cursor hidden meanwhile), and the bow's charge in percent beside the aim point.
class AimDisplay {
  public:
    static constexpr double CROSSHAIR_DISTANCE = 120;
    static constexpr double POWER_TEXT_OFFSET = 15;
    // The read-out after a release too short to fire: red, in flashes this many updates long.
    static constexpr uint32_t MISFIRE_COLOR = 0xFFFF4A3A;
    static constexpr int MISFIRE_FLASH = 5;

    // Once per update, after the members' own: places both after the archer's bow.
    static void update(const velmoor::Player& player, flixel::FlxSprite& crosshair,
                       flixel::FlxBitmapText& powerText);
};
