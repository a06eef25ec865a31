#pragma once
#include "flixel/FlxState.h"

// The title menu. For now an empty screen so the game has a first state to start in; the menu
// itself (title art, arrow shower, buttons, music) replaces this.
class MenuState : public flixel::FlxState {
  public:
    MenuState() = default;
};
