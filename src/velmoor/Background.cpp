#include "velmoor/Background.h"

#include "flixel/FlxG.h"

namespace velmoor {

using flixel::FlxG;

Background::Background(int width) : FlxTypedGroup<flixel::FlxSprite>() {
    // Without a game size there is nothing to tile by (and the loop would never end).
    if (FlxG::width <= 0) {
        return;
    }
    for (int i = 0; i < width; i += FlxG::width) {
        auto* mountains = FlxG::make<flixel::FlxSprite>(i, 0, "assets/images/mountains.png");
        mountains->scrollFactor.x = 0.5;
        add(mountains);
    }
}

}  // namespace velmoor
