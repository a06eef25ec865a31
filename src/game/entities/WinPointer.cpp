/*
 * Keeps an arrow on a circle around the player, turned toward the spawn sprite. Every update reads
 * both sprites through plain pointers, so they must be set and outlive the arrow; enable only
 * makes it visible.
 */
#include "game/entities/WinPointer.h"

#include <cmath>
#include <numbers>

#include "flixel/math/FlxAngle.h"
#include "flixel/util/FlxJson.h"
#include "game/entities/Character.h"
#include "game/entities/Spawn.h"

namespace velmoor {

WinPointer::WinPointer(Spawn* home, Character* archer) : FlxSprite(0, 0) {
    spawn = home;
    player = archer;
    loadGraphic(SHEET.image, true, SHEET.frameWidth, SHEET.frameHeight);
    animation.add("go", {5, 4, 3, 2, 1, 0}, 8, true);
    animation.play("go");
    visible = false;
}

void WinPointer::enable() {
    visible = true;
}

void WinPointer::update(double elapsed) {
    FlxSprite::update(elapsed);
    // Aimed and placed even while hidden, so it is already right on the frame it appears.
    angle = flixel::FlxAngle::angleBetween(*player, *spawn, true);
    const double r = angle * std::numbers::pi / 180;
    // At an angle of 90 degrees the offset is (0, 30), straight below the player's corner.
    x = player->x + std::cos(r) * ARROW_DIST;
    y = player->y + std::sin(r) * ARROW_DIST;
}

void WinPointer::writeTrace(flixel::JsonWriter& out) const {
    out.field("x", x).field("y", y);
    out.field("angle", angle).field("visible", visible);
}

}  // namespace velmoor
