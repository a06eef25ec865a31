#pragma once
#include <cstdint>
#include <string>

namespace flixel {
class FlxBitmapText;
}

namespace velmoor {

// The one factory for on-screen text: the built-in pixel font, tinted white, never smoothed,
// magnified by whole numbers only.
class PixelText {
  public:
    PixelText() = delete;

    // A new text owned by the current state, at (x, y), scaled by `scale` on both axes, with its
    // width and height already set to the laid-out text's size.
    static flixel::FlxBitmapText* create(const std::string& text, double x = 0, double y = 0,
                                         int scale = 1);
    // A null text counts as empty.
    static flixel::FlxBitmapText* create(const char* text, double x = 0, double y = 0,
                                         int scale = 1);

    // The dark rim of text drawn over the level (ARGB).
    static constexpr uint32_t RIM_COLOR = 0xFF1A1420;
    // Draws a text with a one-pixel (times its scale) rim of `rim` (ARGB) around every glyph, so
    // that it reads over any sky or wall, then the text itself in its own colour.
    static void drawWithRim(flixel::FlxBitmapText& text, uint32_t rim = RIM_COLOR);
};

}  // namespace velmoor
