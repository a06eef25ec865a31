#pragma once
#include "flixel/group/FlxSpriteGroup.h"

namespace velmoor {

// The instructions screen's panel for the touch screen, in the controller panel's place and
// style: shown while the touch screen is the device in use.
class TouchHelp {
  public:
    static constexpr const char* LINES[] = {
        "Touch:",          "",
        "Pad  Move/Climb", "Button  Jump",
        "Touch  Aim",      "Hold  Draw bow",
        "Let go  Shoot",   "Pause  Stop/Menu",
    };
    // The panel, hidden, owned by the current state.
    static flixel::FlxSpriteGroup* create();
    // Whether it shows now.
    static bool wanted();
};

}  // namespace velmoor
