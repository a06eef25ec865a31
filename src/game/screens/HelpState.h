#pragma once
#include <string>
#include <vector>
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
    // The keys in use: where the settings changed one, its row of the artwork's list shows the
    // new key; and a panel of the keys the artwork does not list (arrows, pause, clock, ghost),
    // in the controller panel's place while keyboard and mouse are in use.
    void createKeysHelp();
    void backMenu();

    flixel::FlxSpriteGroup* gamepadHelp = nullptr;
    flixel::FlxSpriteGroup* keysHelp = nullptr;
    // The texts of the keys panel and of the artwork's rows written over, in order.
    std::vector<std::string> keyLines;

    // The screen's navigator (its buttons, in navigation order).
    velmoor::MenuNav* nav() const { return nav_; }

  private:
    velmoor::MenuNav* nav_ = nullptr;
    flixel::FlxSpriteGroup* touchHelp_ = nullptr;  // the touch screen's panel
};
