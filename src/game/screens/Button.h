#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "flixel/system/FlxGraphic.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/ui/FlxButton.h"

namespace velmoor {

// A menu button that paints its own look: an 80 x 20 plate with a 1-pixel outline and bevel in
// warm brown tones, one look per status, and a centred pixel-font label.
class Button : public flixel::FlxTypedButton<flixel::FlxBitmapText> {
  public:
    struct Style {
        uint32_t outline;
        uint32_t shadow;
        uint32_t face;
        uint32_t text;
        uint32_t light;
    };

    static constexpr int WIDTH = 80;
    static constexpr int HEIGHT = 20;
    static constexpr const char* GRAPHIC_KEY = "velmoor.Button";
    // Index = the button's status: normal, highlight, pressed, disabled.
    static constexpr std::array<Style, 4> STYLES = {{
        {0xFF1B0C03, 0xFF4A2006, 0xFF7A3A10, 0xFFF3E2C0, 0xFFA85A22},
        {0xFFFFCC33, 0xFF6A300C, 0xFFB0561A, 0xFFFFFFFF, 0xFFE08A40},
        {0xFFFFCC33, 0xFF8A4416, 0xFF5A2808, 0xFFE8C890, 0xFF3A1804},
        {0xFF2A2A2A, 0xFF404040, 0xFF5A5A5A, 0xFF9A9A9A, 0xFF707070},
    }};

    // The keyboard/gamepad selection is on this button (set only by MenuNav).
    bool focused = false;

    Button(double x, double y, const std::string& label, std::function<void()> onClick);

    void updateButton() override;
    void setStatus(int value) override;

    // Runs the click action now, as a mouse release over the button would, without a status change.
    void press();
    // Tints the label with the colour of the current look.
    void updateLabelColor();

    // The shared four-look image, painted once per run and kept in the bitmap cache.
    static flixel::FlxGraphic* getGraphic();
    // Paints one look into `bitmap` with its top edge at row `top`.
    static void paintFrame(flixel::BitmapData& bitmap, int top, const Style& style);
};

}  // namespace velmoor
