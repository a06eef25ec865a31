#include "flixel/ui/FlxButton.h"

#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxGraphic.h"

namespace flixel {

namespace {

constexpr const char* DEFAULT_KEY = "flixel.FlxButton.default";

// Grey plates with a dark outline; the pressed one is darker and the disabled one faded.
void paintDefaultFrame(BitmapData& sheet, int top, uint32_t outline, uint32_t face) {
    sheet.fillRect(0, top, 80, 20, outline);
    sheet.fillRect(1, top + 1, 78, 18, face);
}

}  // namespace

FlxGraphic* defaultButtonGraphic() {
    if (FlxGraphic* cached = FlxG::bitmap.get(DEFAULT_KEY)) {
        return cached;
    }
    BitmapData sheet(80, 80, true, 0x00000000);
    paintDefaultFrame(sheet, 0, 0xFF303030, 0xFF9A9A9A);
    paintDefaultFrame(sheet, 20, 0xFF303030, 0xFFC8C8C8);
    paintDefaultFrame(sheet, 40, 0xFF303030, 0xFF6A6A6A);
    paintDefaultFrame(sheet, 60, 0xFF505050, 0xFF7A7A7A);
    FlxGraphic* g = FlxG::bitmap.add(std::move(sheet), false, DEFAULT_KEY);
    g->persist = true;
    return g;
}

}  // namespace flixel
