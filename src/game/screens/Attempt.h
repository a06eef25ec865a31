#pragma once
#include <cstddef>
#include <vector>

#include "game/run/Records.h"
#include "game/screens/LevelClock.h"
#include "game/screens/PauseScreen.h"

namespace flixel {
class FlxState;
class JsonWriter;
}  // namespace flixel

namespace velmoor {
class Ghost;
class Player;
}  // namespace velmoor

// One attempt at a level, beside its rules: its clock, the player's pause, the ghost of the best
// run, and the path of this run, which a win that beats the record keeps. The play state calls
// it at the start and the end of each update; it never touches the world.
class Attempt {
  public:
    // After the level is built. `level` is the shipped level played (1..3), 0 for a player's
    // own map, which keeps no records.
    void begin(flixel::FlxState& state, velmoor::Player* player, int level);
    // At the start of each update: the pause, clock and ghost keys, and the clock. True while
    // paused: then the world stands still and the update goes no further.
    bool hold();
    // At the end of each update: the archer's place joins the path; a win or a death ends the
    // attempt, and a win that beats the record is kept.
    void after();
    // Over the level: the clock, and the paused picture.
    void draw();
    // The trace's `clock`, `paused` and `ghost`.
    void writeTrace(flixel::JsonWriter& out) const;

    const LevelClock& clock() const { return clock_; }
    bool paused() const { return pause_.paused(); }

  private:
    LevelClock clock_;
    PauseScreen pause_;
    velmoor::Player* player_ = nullptr;
    velmoor::Ghost* ghost_ = nullptr;
    int level_ = 0;
    long long updates_ = 0;   // updates played (not paused), the ghost's clock
    bool ended_ = false;      // won or died
    bool keepsPath_ = false;  // records are kept: the path is recorded
    static constexpr size_t PATH_RESERVED = 10 * 60 * 60;  // ten minutes of updates
    std::vector<GhostFrame> best_;  // the record's path when the attempt began
    std::vector<GhostFrame> path_;  // this attempt's
};
