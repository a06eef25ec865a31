#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flixel/FlxGame.h"
#include "flixel/system/FlxTrace.h"
#include "flixel/system/InputRecorder.h"
#include "flixel/system/InputScript.h"
#include "game/run/GameOptions.h"

class InitState;
class Referee;

// The root object: builds the game object and wires the run's extras (replayed input, recording,
// trace, screenshots) into its frame loop. The asset library must be registered and checked
// before it is built, since the game object loads the cursor image.
class Main {
  public:
    Main(const flixel::FlxGameOptions& options, const GameOptions& game);
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // Opens the window (or the offscreen renderer) and runs the game. Returns the exit code:
    // 0 normally, 1 when the display or an output file cannot be used, 2 for a bad input script,
    // 3 when the referee (--referee) found a fault.
    int run();

    InitState& game() { return *game_; }

  private:
    bool prepare(int* exitCode);
    void takeScreenshots(long long frame);
    int finish(int exitCode);

    flixel::FlxGameOptions options_;
    std::unique_ptr<InitState> game_;
    std::optional<flixel::InputScript> script_;
    flixel::InputRecorder recorder_;
    flixel::FlxTrace trace_;
    std::vector<bool> screenshotTaken_;
    std::unique_ptr<Referee> referee_;
    std::string refereeFile_;
};
