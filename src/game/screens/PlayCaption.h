#pragma once
#include <cstdint>
#include <string>

namespace flixel {
class FlxBitmapText;
}  // namespace flixel

namespace velmoor {
class Player;
}  // namespace velmoor

// The words over the level after a win or a death, twice the pixel font's size, centred on the
// screen and drawn over everything.
class PlayCaption {
  public:
    // What the caption says after a win and after a death.
    static constexpr const char* WIN_CAPTION = "The crown is yours";
    static constexpr const char* DEATH_CAPTION = "You have fallen";
    static constexpr uint32_t CAPTION_COLOR = 0xFFF6EED8;  // parchment white (ARGB)
    static constexpr int CAPTION_SCALE = 2;

    // The caption for the archer as he is now ("" = none); `inState` says whether he is in the
    // level at all.
    static std::string textFor(const velmoor::Player& player, bool inState);
    // Draws `text`; nothing when it is empty.
    void draw(const std::string& text);

  private:
    flixel::FlxBitmapText* text_ = nullptr;
};
