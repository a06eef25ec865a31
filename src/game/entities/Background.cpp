/*
 * Lays copies of the mountains across the level, then draws just the parts that the layers in
 * drawnInFront leave in sight. draw() turns those layers into visible bands and draws the whole
 * group once per band under a clip. standOn() shifts what the constructor added.
 */
#include "game/entities/Background.h"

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
    // A width of 1000 with a 640 px game gives copies at 0 and 640, the last running past the end.
    for (int i = 0; i < width; i += FlxG::width) {
        auto* mountains = FlxG::make<flixel::FlxSprite>(i, 0, "assets/images/mountains.png");
        mountains->scrollFactor.x = 0.5;
        add(mountains);
    }
}

void Background::standOn(double floorY) {
    for (flixel::FlxSprite* mountains : members) {
        if (mountains != nullptr) {
            mountains->y = floorY - mountains->height;
            // Keeps the shift from counting as movement since the last frame.
            mountains->last.y = mountains->y;
        }
    }
}

void Background::draw() {
    flixel::FlxRect view(0, 0, FlxG::width, FlxG::height);
    if (FlxG::camera != nullptr) {
        view = flixel::FlxRect(FlxG::camera->x, FlxG::camera->y, FlxG::camera->width,
                               FlxG::camera->height);
    }
    if (drawnInFront.empty()) {
        FlxTypedGroup::draw();
        return;
    }
    flixel::FlxTilemap::seeThroughBands(drawnInFront, view, showing_, 4, &hidden_);
    // One band equal to the view means nothing is hidden, so no clip is needed.
    if (showing_.size() == 1 && showing_[0] == view) {
        FlxTypedGroup::draw();
        return;
    }
    // The bands never overlap, so no pixel is drawn twice.
    for (const flixel::FlxRect& band : showing_) {
        const flixel::FlxDrawClip clip(band);
        FlxTypedGroup::draw();
    }
}

}  // namespace velmoor
