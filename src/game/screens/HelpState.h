#pragma once
#include "flixel/FlxState.h"
#include "flixel/group/FlxSpriteGroup.h"

namespace velmoor {
class MenuNav;
}

// The instructions screen, with a panel of controller instructions shown while a gamepad is in use.
class HelpState : public flixel::FlxState {
  public:
    HelpState() = default;

    void create() override;
    void update(double elapsed) override;
    void writeTrace(flixel::JsonWriter& out) const override;

    void createGamepadHelp();
    void backMenu();

    flixel::FlxSpriteGroup* gamepadHelp = nullptr;

    // The screen's navigator (its buttons, in navigation order).
    velmoor::MenuNav* nav() const { return nav_; }

  private:
    velmoor::MenuNav* nav_ = nullptr;
    flixel::FlxSpriteGroup* touchHelp_ = nullptr;  // the touch screen's panel
};
