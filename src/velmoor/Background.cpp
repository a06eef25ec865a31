/*
 * Lays copies of one picture side by side, then draws only what the tile layers in drawnInFront
 * leave visible. Each layer narrows the same rectangle in turn, starting from the camera's area.
 * The result decides whether the group is skipped, drawn whole or drawn clipped.
 */
#include "velmoor/Background.h"

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/system/FlxDrawClip.h"

namespace velmoor {

using flixel::FlxG;

Background::Background(int width) : FlxTypedGroup<flixel::FlxSprite>() {
    // Without a game size there is nothing to tile by (and the loop would never end).
    if (FlxG::width <= 0) {
        return;
    }
    // The last copy may reach past width: with a 320 px game and a width of 700, copies stand at
    // 0, 320 and 640.
    for (int i = 0; i < width; i += FlxG::width) {
        auto* mountains = FlxG::make<flixel::FlxSprite>(i, 0, "assets/images/mountains.png");
        mountains->scrollFactor.x = 0.5;
        add(mountains);
    }
}

void Background::draw() {
    flixel::FlxRect showing(0, 0, FlxG::width, FlxG::height);
    if (FlxG::camera != nullptr) {
        showing = flixel::FlxRect(FlxG::camera->x, FlxG::camera->y, FlxG::camera->width,
                                  FlxG::camera->height);
    }
    const flixel::FlxRect view = showing;
    for (flixel::FlxTilemap* layer : drawnInFront) {
        if (layer != nullptr && !layer->shrinkToSeeThrough(showing)) {
            return;  // hidden all over
        }
    }
    if (showing == view) {
        FlxTypedGroup::draw();
        return;
    }
    const flixel::FlxDrawClip clip(showing);
    FlxTypedGroup::draw();
}

}  // namespace velmoor
