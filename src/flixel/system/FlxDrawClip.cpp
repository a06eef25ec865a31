/*
 * Turns a rectangle into a renderer clip on construction and opens the whole image again on
 * destruction, so the limit follows the object's scope.
 */
#include "flixel/system/FlxDrawClip.h"

#include <cmath>

#include "flixel/FlxG.h"
#include "platform/Renderer.h"

namespace flixel {

FlxDrawClip::FlxDrawClip(const FlxRect& rect) {
    if (FlxG::renderer == nullptr) {
        return;
    }
    // Outward rounding keeps partly covered pixels: x 10.4 with width 5.2 spans 10 to 16, a clip 6
    // wide.
    const double left = std::floor(rect.x);
    const double top = std::floor(rect.y);
    const double right = std::ceil(rect.x + rect.width);
    const double bottom = std::ceil(rect.y + rect.height);
    if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) &&
          std::isfinite(bottom))) {
        return;
    }
    // An empty box would open the whole image; one pixel off screen keeps everything out.
    if (right <= left || bottom <= top) {
        FlxG::renderer->setClip(-2, -2, 1, 1);
        return;
    }
    // Converting a double that int cannot hold is undefined, so far negative corners and huge
    // sizes are capped first.
    const double limit = 1e6;
    FlxG::renderer->setClip(static_cast<int>(std::fmax(left, -limit)),
                            static_cast<int>(std::fmax(top, -limit)),
                            static_cast<int>(std::fmin(right - left, limit)),
                            static_cast<int>(std::fmin(bottom - top, limit)));
}

FlxDrawClip::~FlxDrawClip() {
    if (FlxG::renderer != nullptr) {
        FlxG::renderer->setClip(0, 0, 0, 0);
    }
}

}  // namespace flixel
