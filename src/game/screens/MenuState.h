#pragma once
#include "flixel/FlxState.h"
#include "flixel/particles/FlxEmitter.h"
#include "flixel/particles/FlxParticle.h"

namespace velmoor {
class MenuNav;
}

// The title menu: a shower of spinning arrows behind the title art, the menu music, and the
// "Start Game" and "Instructions" buttons.
class MenuState : public flixel::FlxState {
  public:
    MenuState() = default;

    void create() override;
    void writeTrace(flixel::JsonWriter& out) const override;

    void createEmitter();
    void createUI();
    void startGame();
    void showHelp();
    // Starts the menu music unless some track is already playing.
    static void startMusic();

    flixel::FlxTypedEmitter<flixel::FlxParticle>* emitter = nullptr;

    // The screen's navigator (its buttons, in navigation order).
    velmoor::MenuNav* nav() const { return nav_; }

  private:
    velmoor::MenuNav* nav_ = nullptr;
};
