/*
 * Builds white, unsmoothed texts in the default bitmap font; both create() forms end in the
 * std::string one.
 */
#include "game/screens/PixelText.h"

#include "flixel/FlxG.h"
#include "flixel/text/FlxBitmapFont.h"
#include "flixel/text/FlxBitmapText.h"

namespace velmoor {

using flixel::FlxBitmapText;

FlxBitmapText* PixelText::create(const std::string& text, double x, double y, int scale) {
    auto* out =
        flixel::FlxG::make<FlxBitmapText>(x, y, text, flixel::FlxBitmapFont::getDefaultFont());
    out->useTextColor = true;
    out->textColor = 0xFFFFFFFF;
    out->antialiasing = false;
    out->scale.set(static_cast<double>(scale), static_cast<double>(scale));
    // Has to follow the scale, so that width and height include the magnification.
    out->updateHitbox();
    return out;
}

void PixelText::drawWithRim(FlxBitmapText& text, uint32_t rim) {
    text.drawWithRim(rim);
}

FlxBitmapText* PixelText::create(const char* text, double x, double y, int scale) {
    // A std::string must not be built from a null pointer.
    return create(std::string(text != nullptr ? text : ""), x, y, scale);
}

}  // namespace velmoor
