#include "game/screens/TouchHelp.h"

#include <iterator>

#include "flixel/FlxG.h"
#include "flixel/group/FlxSpriteGroup.h"
#include "flixel/text/FlxBitmapText.h"
#include "game/run/Controls.h"
#include "game/run/TouchInput.h"
#include "game/screens/PixelText.h"

namespace velmoor {

using flixel::FlxG;

flixel::FlxSpriteGroup* TouchHelp::create() {
    auto* panel = FlxG::make<flixel::FlxSpriteGroup>(414, 170);
    auto* plate = FlxG::make<flixel::FlxSprite>(0, 0);
    plate->makeGraphic(222, 256, 0xFF6D2E00);
    panel->add(plate);
    for (size_t i = 0; i < std::size(LINES); ++i) {
        flixel::FlxBitmapText* line =
            PixelText::create(LINES[i], 8, 8 + 28 * static_cast<double>(i), 2);
        line->textColor = 0xFF000000;
        panel->add(line);
    }
    panel->visible = false;
    return panel;
}

bool TouchHelp::wanted() {
    // A stick pushed after a touch makes the pad the device; its panel has the place then.
    return TouchInput::usingTouch && !Controls::usingGamepad;
}

}  // namespace velmoor
