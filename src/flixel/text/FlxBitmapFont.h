#pragma once
#include <array>
#include <cstdint>

#include "flixel/system/FlxGraphic.h"

namespace flixel {

// A fixed-cell pixel font whose glyphs are white on transparent, built into the executable.
class FlxBitmapFont {
  public:
    // The built-in font (ASCII 32..126), made on first use.
    static FlxBitmapFont* getDefaultFont();

    int cellWidth() const { return cellWidth_; }    // advance per character (glyph + 1 gap)
    int cellHeight() const { return cellHeight_; }  // rows of one glyph cell, descender included
    int lineHeight() const { return lineHeight_; }  // advance per line
    int spacing() const { return cellWidth_ - glyphWidth_; }  // blank columns after each glyph
    // Top-left of a character's cell in `bitmap()`; unknown characters map to '?'.
    int glyphX(char32_t c) const;
    int glyphY(char32_t c) const;
    const BitmapData& bitmap() const { return bitmap_; }
    bool hasGlyph(char32_t c) const { return c >= 32 && c <= 126; }

  private:
    FlxBitmapFont();
    BitmapData bitmap_;
    int glyphWidth_ = 5;
    int cellWidth_ = 6;
    int cellHeight_ = 8;
    int lineHeight_ = 9;
};

}  // namespace flixel
