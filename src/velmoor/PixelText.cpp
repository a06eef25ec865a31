/*
 * Makes white bitmap texts in the default font at a whole-number scale, and draws a text with a
 * coloured rim. The rim is the text itself, drawn eight times around its place before the normal
 * draw.
 */
#include "velmoor/PixelText.h"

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
    // Must follow the scale, so that the hitbox is measured at the enlarged size.
    out->updateHitbox();
    return out;
}

void PixelText::drawWithRim(FlxBitmapText& text, uint32_t rim) {
    const double x = text.x;
    const double y = text.y;
    const uint32_t own = text.textColor;
    const bool tinted = text.useTextColor;
    // At scale 3 the rim copies sit 3 px away. The x scale serves both directions, which suits the
    // equal scales set by create.
    const double step = text.scale.x;
    text.useTextColor = true;
    text.textColor = rim;
    constexpr int AROUND[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                  {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    for (const auto& [dx, dy] : AROUND) {
        text.x = x + dx * step;
        text.y = y + dy * step;
        text.draw();
    }
    // Put back before the last draw, which covers the middle of the rim copies and leaves the text
    // as the caller had it.
    text.x = x;
    text.y = y;
    text.textColor = own;
    text.useTextColor = tinted;
    text.draw();
}

FlxBitmapText* PixelText::create(const char* text, double x, double y, int scale) {
    return create(std::string(text != nullptr ? text : ""), x, y, scale);
}

}  // namespace velmoor
