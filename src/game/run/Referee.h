#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKey.h"
#include "flixel/system/FlxInputEvent.h"
#include "flixel/system/FlxLineFile.h"

namespace flixel {
class FlxGame;
class FlxObject;
class FlxState;
}  // namespace flixel

class PlayState;

// Watches a real game from outside and checks the world after every update:
//   - no archer, guard or arrow is inside a solid tile or the drawbridge deeper than one frame
//     of motion (plus the separation's bias) explains;
//   - a living archer stays inside the world, or loses his life within a second;
//   - an arrow that has stopped touches something solid;
//   - a new state acts on no confirm, menu or jump input that was already held when it began,
//     and its first update reads the pointer in its own camera's space;
//   - the states follow each other as the game's flow says: the menu input or a win takes play
//     to the title, a death restarts the same level, menus leave only on an input.
// The first broken rule is kept as the fault; what was applied so far can be written as an input
// script that replays the run up to that update.
class Referee {
  public:
    struct Fault {
        long long update = 0;
        std::string rule;    // which check failed
        std::string detail;  // the objects and the numbers
        // "update N: rule: detail"
        std::string line() const;
    };

    // Hooks into the game's input, update and state-switch notifications. Make it after the
    // game object and before init(), or at any update; it must live as long as the game runs.
    explicit Referee(flixel::FlxGame& game, uint64_t seed = 1);
    ~Referee();
    Referee(const Referee&) = delete;
    Referee& operator=(const Referee&) = delete;

    // Keeps every applied input event in `scratchPath` as the run goes, so that a fault can be
    // replayed (the file is removed by writeReplay or discard). Returns false and sets *error.
    bool recordTo(const std::string& scratchPath, std::string* error);
    // Writes the events of updates 1 to the fault's update as an input script, with a header
    // saying how to replay it. Returns false and sets *error if it cannot.
    bool writeReplay(const std::string& path, std::string* error);
    // Removes the scratch recording (a run that ended without a fault).
    void discard();

    // Called once, at the first fault.
    std::function<void(const Fault&)> onFault;

    const std::optional<Fault>& fault() const { return fault_; }
    long long updatesChecked() const { return updates_; }

  private:
    struct Snapshot {
        enum class Kind { None, Menu, LevelSelect, Help, Play, Other } kind = Kind::None;
        int level = 0;
        std::string map;
        bool archerDead = false;
        bool archerWon = false;
        int counter = 0;
        bool winCounted = false;     // the archer won and his count reached 3 in this state
        bool menuHeldFresh = false;  // a menu input held, pressed since the state began
        bool menuHeldStale = false;  // a menu input held only since before the state began
    };
    static Snapshot::Kind kindOf(const flixel::FlxState* state);

    void eventApplied(long long frame, const flixel::FlxInputEvent& event);
    void beforeUpdate();
    void afterUpdate();
    void beforeSwitch();
    void afterSwitch();

    void checkPlay(const PlayState& play);
    void checkSolid(const PlayState& play, const flixel::FlxObject& object,
                    const std::string& name);
    // Whether the object shares an edge with, or overlaps, a solid tile or the drawbridge.
    bool meetsSolid(const PlayState& play, const flixel::FlxObject& object) const;
    void checkFlow(const Snapshot& from, const Snapshot& to);
    Snapshot snapshot() const;
    void report(const std::string& rule, const std::string& detail);

    bool keyHeld(flixel::FlxKey key) const;
    bool padHeld(flixel::FlxGamepadInputID button) const;
    bool stale(flixel::FlxKey key) const;
    bool stale(flixel::FlxGamepadInputID button) const;

    flixel::FlxGame& game_;
    uint64_t seed_;
    std::shared_ptr<Referee*> self_;  // listeners reach the referee through this while it lives
    std::optional<Fault> fault_;
    long long updates_ = 0;
    long long frame_ = 0;

    // What was held when the current state began, and is still held since.
    std::vector<flixel::FlxKey> staleKeys_;
    std::vector<flixel::FlxGamepadInputID> staleButtons_;
    long long pressesSinceSwitch_ = 0;  // keys, buttons and clicks that went down in this state
    bool switchedThisUpdate_ = false;
    const flixel::FlxState* inputState_ = nullptr;  // the state current when input was worked out
    Snapshot last_;                                 // after the last update
    Snapshot from_;                                 // the state being left
    long long flowDueSince_ = -1;  // the update since which a restart or the title is owed
    long long outsideSince_ = -1;  // the update since which a living archer is out of the world
    bool wasJumping_ = false;
    bool winCounted_ = false;  // sticky for the current state: the count after a win reached 3

    flixel::FlxLineFile scratch_{"referee recording"};
    std::string scratchPath_;
};
