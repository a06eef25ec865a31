#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "flixel/system/FlxInputEvent.h"
#include "flixel/system/InputScript.h"
#include "game/level/Levels.h"

// A seeded random player for soak runs. It presses keys, moves and clicks the mouse, plugs and
// pulls a gamepad and works its buttons and sticks, at random frames, but leans toward the menu
// paths that lead into the levels, so a long run really plays: it enters levels, shoots, dies,
// and now and then walks a level's known winning route to the end. It chooses the levels in
// turn, so every level and its drawbridge are played. Around the drawbridge it has moves of its
// own: it walks to where the bridge will land and shoots the crank from there, and shoots arrows
// into the upright bridge's face (on a winning route too, while the bridge falls).
class Monkey {
  public:
    static constexpr int LEVELS = Levels::count();
    // routesDir holds the recorded winning runs, level1_win.txt to level3_win.txt; throws
    // std::runtime_error (one line) if one cannot be read.
    Monkey(uint64_t seed, const std::string& routesDir);

    // The events to apply before update `frame` (1-based), judged from the current state.
    void eventsFor(long frame, std::vector<flixel::FlxInputEvent>& out);
    // Tells the monkey that a new state became current during update `frame`.
    void stateEntered(long frame);
    // Whether it is walking the winning route right now.
    bool onRoute() const { return routeStart_ >= 0; }
    long routesWalked() const { return routesWalked_; }

  private:
    enum class Screen { Other, Menu, LevelSelect, Help, Play };
    Screen screen() const;
    bool chance(double p);
    int between(int lo, int hi);

    // Plans the screen's own next step: a click on one of its buttons or a cancel key.
    void menuIntent(long frame, Screen screen);
    void playNoise(long frame, std::vector<flixel::FlxInputEvent>& out);
    // Starts a move around the upright drawbridge now and then; false when none is under way.
    bool bridgeMoves(long frame, std::vector<flixel::FlxInputEvent>& out);
    // Aims at (x, y) in the world and draws the bow until `release`.
    void shootAt(double x, double y, long release, std::vector<flixel::FlxInputEvent>& out);
    // On a winning route: one arrow into the face of the falling bridge.
    void routeBridgeShot(long frame, std::vector<flixel::FlxInputEvent>& out);
    void anyNoise(long frame, std::vector<flixel::FlxInputEvent>& out);
    void routeEvents(long frame, std::vector<flixel::FlxInputEvent>& out);
    void releaseDue(long frame, std::vector<flixel::FlxInputEvent>& out);
    void releaseEverything(std::vector<flixel::FlxInputEvent>& out);

    void holdKey(int key, long until, std::vector<flixel::FlxInputEvent>& out);
    void holdPadButton(int button, long until, std::vector<flixel::FlxInputEvent>& out);
    void holdMouse(long until, std::vector<flixel::FlxInputEvent>& out);
    void clickAt(long frame, double x, double y);
    void tapKey(long frame, int key);

    std::mt19937_64 rng_;
    std::map<int, long> keysHeld_;        // key -> frame it goes up
    std::map<int, long> padButtonsHeld_;  // button -> frame it goes up
    std::map<int, double> padAxes_;       // axis -> value it was last moved to
    long mouseUpAt_ = -1;                 // frame the held mouse button goes up (-1 = up)
    bool padConnected_ = false;
    // Planned events (a click over a button, a key tap) by the frame they come before.
    std::multimap<long, flixel::FlxInputEvent> planned_;
    long enteredAt_ = 0;    // the update in which the current state came in
    long intentAt_ = -1;    // when the menu screen's own plan goes ahead
    long routeStart_ = -1;  // route frame 1 falls on this update (-1 = not on the route)
    int routeLevel_ = 1;    // the level whose route is being walked
    int nextLevel_ = 1;     // the level the level select picks next
    std::array<flixel::InputScript, LEVELS> routes_;
    std::vector<flixel::FlxInputEvent> routeBuffer_;
    // Updates past a route's last event before the monkey gives up on it.
    static constexpr long ROUTE_PATIENCE = 600;
    long routesWalked_ = 0;
    bool justEntered_ = false;

    // A move around the drawbridge: walking to its landing zone, shooting its crank from there
    // and waiting for it to land; or shooting into its face.
    enum class BridgeMove { None, ToZone, Landing, FaceShot };
    BridgeMove bridgeMove_ = BridgeMove::None;
    double zoneSpot_ = 0;          // where in the landing zone the archer stops
    long bridgeMoveUntil_ = 0;     // the move is given up (or the wait ends) at this update
    bool routeShotTaken_ = false;  // this route walk's arrow into the falling bridge
    long pausedSince_ = -1;        // the update the play state's pause was first seen in
    long pauseLook_ = 0;           // how long a pause is looked at before it is ended
};
