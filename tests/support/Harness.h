#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKey.h"
#include "flixel/system/FlxInputEvent.h"
#include "game/run/GameOptions.h"
#include "platform/Image.h"

// Drives the real frame loop headless, one update at a time: a bare framework game, for tests of
// the framework's own pieces. Tests of the game use GameHarness below, which builds the game
// object the program runs.
//
//   GameHarness h([] { return std::make_unique<MenuState>(); }, /*seed*/ 1);
//   h.tap(FlxKey::ENTER);
//   h.step();                       // the key is down in this update
//   auto* s = h.state<LevelSelect>();
//
// Input calls queue events that the next step() applies, before that update's preUpdate. Only
// one Harness (one FlxGame) may exist at a time. Each one is a run of its own: everything set or
// made during it ends with it, so every test starts as a fresh process would.
class Harness {
  public:
    explicit Harness(flixel::FlxStateFactory initial = {}, uint64_t seed = 1, int width = 640,
                     int height = 480);
    virtual ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    flixel::FlxGame& game() { return *game_; }
    // Runs n updates (steps 1-7 of the frame loop each).
    void step(int n = 1);
    // Updates run so far.
    long long frame() const { return game_->frame(); }

    void keyDown(flixel::FlxKey key);
    void keyUp(flixel::FlxKey key);
    // Down in the next update, up in the one after.
    void tap(flixel::FlxKey key);
    // Game-screen pixels.
    void mouseMove(double x, double y);
    void mouseDown();
    void mouseUp();
    // Down in the next update, up in the one after.
    void click();
    void padConnect(int id = 0);
    void padDisconnect(int id = 0);
    void padButton(int id, flixel::FlxGamepadInputID button, bool down);
    void padAxis(int id, flixel::FlxGamepadAnalogAxis axis, double value);
    void quit();
    void inject(const flixel::FlxInputEvent& event);

    // Draws the current frame and returns the game image.
    platform::Image screenshot();

    // The current state as T, or null when it is something else.
    template <typename T>
    T* state() const {
        return dynamic_cast<T*>(flixel::FlxG::state);
    }

  protected:
    Harness(uint64_t seed, std::unique_ptr<flixel::FlxGame> game);

  private:
    void start(std::unique_ptr<flixel::FlxGame> game, uint64_t seed);

    std::unique_ptr<flixel::FlxGame> game_;
    std::vector<flixel::FlxInputEvent> later_;  // events for the update after the next
};

// The game as the program builds it (InitState: the cursor, Controls::poll on every frame, the
// game's trace keys, a fresh game run), starting in `initial` instead of the title menu when
// given.
class GameHarness : public Harness {
  public:
    explicit GameHarness(flixel::FlxStateFactory initial = {}, uint64_t seed = 1,
                         const GameOptions& options = {});
};
