#pragma once
#include <string>

namespace flixel {
class FlxBitmapText;
class FlxSprite;
}  // namespace flixel

namespace velmoor {

// While a watched map's last save did not load (`--map FILE --watch`), the play screen shows the
// reader's one line on a dark band across its top, wrapped to the screen's width, until a save
// that loads replaces it. It is drawn over everything, fixed to the screen.
class WatchBand {
  public:
    // The band's colour (ARGB) and the text's.
    static constexpr uint32_t BAND_COLOR = 0xE0201018;
    static constexpr uint32_t TEXT_COLOR = 0xFFFFB0A0;
    static constexpr int MARGIN = 4;

    // Draws the band for `message`; nothing when it is empty.
    void draw(const std::string& message);
    // The message as the band shows it: lines of at most `columns` characters, broken at spaces
    // where a line has one.
    static std::string wrap(const std::string& message, size_t columns);

  private:
    std::string shown_;
    flixel::FlxSprite* band_ = nullptr;
    flixel::FlxBitmapText* text_ = nullptr;
};

}  // namespace velmoor
