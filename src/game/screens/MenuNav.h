#pragma once
#include <functional>
#include <vector>

#include "flixel/FlxBasic.h"

namespace velmoor {

class Button;

// Keeps one menu button focused and moves the focus with the arrow keys, W/A/S/D, the d-pad or
// the left stick, to the nearest button in the pressed direction; confirm inputs press the
// focused button and cancel inputs run the back action. Hovering a button with the mouse focuses
// it too. Added to a menu state after its buttons, so the buttons update first each frame.
class MenuNav : public flixel::FlxBasic {
  public:
    // `buttons` must hold at least one button (the first starts focused); onBack may be empty.
    MenuNav(std::vector<Button*> buttons, std::function<void()> onBack);

    std::vector<Button*> buttons;  // not owned
    int selected = -1;
    std::function<void()> onBack;
    // Until no confirm or back input is held, every navigation input is ignored, so the input that
    // opened the screen does not act on it.
    bool waitForRelease = true;

    void update(double elapsed) override;
    // Moves the focus one step in (dx, dy); stays put when nothing lies that way.
    void move(int dx, int dy);
    void select(int index);
};

}  // namespace velmoor
