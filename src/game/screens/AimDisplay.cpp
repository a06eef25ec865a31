/*
 * Turns the bow's angle into an aim point that the crosshair and the power text share; without an
 * active bow the text follows the mouse instead.
 */
#include "game/screens/AimDisplay.h"

#include <cmath>
#include <numbers>
#include <string>

#include "flixel/FlxG.h"
#include "flixel/FlxSprite.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/text/FlxBitmapText.h"
#include "game/entities/Bow.h"
#include "game/entities/Player.h"

using flixel::FlxG;

void AimDisplay::update(const velmoor::Player& player, flixel::FlxSprite& crosshair,
                        flixel::FlxBitmapText& powerText) {
    const auto* bow = dynamic_cast<const velmoor::Bow*>(player.getArm());
    crosshair.visible = bow != nullptr && bow->active;
    double aimX = FlxG::mouse.x;
    double aimY = FlxG::mouse.y;
    if (crosshair.visible) {
        // The bow's angle counts from straight up, cos and sin from the right: 0 becomes -90 and
        // points up, 90 becomes 0.
        const double a = (bow->angle - 90) * std::numbers::pi / 180;
        crosshair.x =
            bow->x + bow->width * 0.5 + std::cos(a) * CROSSHAIR_DISTANCE - crosshair.width * 0.5;
        crosshair.y =
            bow->y + bow->height * 0.5 + std::sin(a) * CROSSHAIR_DISTANCE - crosshair.height * 0.5;
        FlxG::mouse.aimShownInstead();
        aimX = crosshair.x + crosshair.width * 0.5;
        aimY = crosshair.y + crosshair.height * 0.5;
    }
    powerText.x = aimX + POWER_TEXT_OFFSET;
    powerText.y = aimY;
    // With no bow in hand the text keeps its last words and colour.
    if (bow != nullptr) {
        powerText.text = std::to_string(bow->getPower()) + "%";
        // A release too short to fire: the read-out flashes.
        const bool flash = bow->misfire > 0 && (bow->misfire / MISFIRE_FLASH) % 2 == 1;
        // At five updates a flash, misfire 5 to 9 shows red, 1 to 4 white.
        powerText.textColor = flash ? MISFIRE_COLOR : 0xFFFFFFFF;
    }
}
