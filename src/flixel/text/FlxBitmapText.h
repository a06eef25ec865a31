#pragma once
#include <cstdint>
#include <string>

#include "flixel/FlxSprite.h"

namespace flixel {

class FlxBitmapFont;

enum class FlxTextAlign { LEFT, CENTER, RIGHT };

// Text drawn with a bitmap font. Layout is recomputed lazily whenever text, fieldWidth, autoSize,
// alignment or the font change, before the next draw or measurement (updateHitbox). The text is
// rendered white into a graphic of its own and tinted when drawn, so recolouring costs nothing.
class FlxBitmapText : public FlxSprite {
  public:
    // A null font means the built-in one.
    FlxBitmapText(double x = 0, double y = 0, const std::string& text = "",
                  FlxBitmapFont* font = nullptr);
    ~FlxBitmapText() override;

    std::string text;                 // "\n" breaks lines; empty shows nothing
    uint32_t textColor = 0xFFFFFFFF;  // ARGB tint used when useTextColor
    bool useTextColor = false;
    bool autoSize = true;  // width follows the text; false: fieldWidth fixes it
    int fieldWidth = 0;
    FlxTextAlign alignment = FlxTextAlign::LEFT;
    FlxBitmapFont* font = nullptr;

    // Lays out pending text, then width/height = scaled text size. The text scales from its
    // top-left corner (origin and offset 0), so it covers exactly its hitbox.
    void updateHitbox();
    // Unscaled size of the laid-out text, in pixels (0 x 0 for an empty text).
    int textWidth();
    int textHeight();
    // Number of laid-out lines (0 for an empty text).
    int numLines();
    // Draws the text tinted by textColor (when useTextColor) over the sprite's own colour/alpha.
    void draw() override;

  private:
    void layoutIfNeeded();
    void render();
    void fitHitbox();
    std::string laidText_;
    int laidFieldWidth_ = -1;
    bool laidAutoSize_ = true;
    FlxTextAlign laidAlign_ = FlxTextAlign::LEFT;
    FlxBitmapFont* laidFont_ = nullptr;
    bool laidOnce_ = false;
    int textWidth_ = 0;
    int textHeight_ = 0;
    int lines_ = 0;
    std::string graphicKey_;  // this text's own entry in the bitmap cache
};

}  // namespace flixel
