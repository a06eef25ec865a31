#pragma once
#include <cstdint>
#include <memory>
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
    // Draws the text with a rim of `rim` (ARGB) as thick as one of its pixels around every glyph:
    // the text eight times in the rim's colour, one of its pixels out in every direction, then the
    // text itself. Where those nine draws can only give one result (glyphs of opaque white, an
    // opaque tint and rim, a whole scale of 2, 4 or 8 on both axes, unturned, unmirrored, wholly
    // inside the game image and the clip), the rimmed text is composed once, kept while the text
    // and its colours stay the same, and drawn in one go: the same pixels.
    void drawWithRim(uint32_t rim);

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
    // The kept rimmed text (its own entry in the bitmap cache), for the text's graphic at
    // rimmedOf_ (revision rimmedRevision_) in the colours rimmedRim_ and rimmedText_.
    bool composeRimmed(uint32_t rimArgb, uint32_t textArgb);
    void drawNineTimes(uint32_t rim);
    std::unique_ptr<FlxSprite> rimmed_;
    std::string rimmedKey_;
    const FlxGraphic* rimmedOf_ = nullptr;
    uint64_t rimmedRevision_ = 0;
    uint32_t rimmedRim_ = 0;
    uint32_t rimmedText_ = 0;
    bool rimmedExact_ = false;  // the glyphs are opaque white or fully transparent
};

}  // namespace flixel
