#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "Monkey.h"

// Plays the real game headless under a Monkey for a number of updates, checking after every
// state switch that the objects of the state before are all gone, and counting what happened.
class SoakRun {
  public:
    struct Figures {
        long frames = 0;
        double seconds = 0;                         // wall time of the updates and draws
        std::map<std::string, long> statesVisited;  // state class -> times it came in
        long levelsEntered = 0;                     // from the level select
        long restarts = 0;                          // a level begun again after dying
        std::map<int, long> levelCounts;
        long deaths = 0;
        long wins = 0;
        std::map<int, long> levelWins;  // level -> wins
        long arrowsFired = 0;
        std::map<int, long> bridgesLowered;  // level -> times its crank was shot
        // Landings of the drawbridge with the archer standing where it came down, and with
        // arrows stuck in its upright face (the rules that lift him onto it and let them drop).
        long landingsOnArcher = 0;
        long landingsWithArrows = 0;
        long routesWalked = 0;
        long liveChecks = 0;     // state switches whose live-object count was compared
        long refereeChecks = 0;  // updates the referee checked
        long peakRssKb = 0;
        long rssAfterWarmupKb = 0;  // after the first 10,000 updates
        long rssEndKb = 0;
        // The same taken on entering the title menu: the first time after warm-up once every
        // level has been won (walked to its crown and back), and the last time (0: never). One
        // screen against itself, so what a level holds, and what a level makes the first time
        // its parts come into view (its tile chunks are composed then), does not count.
        long menuRssAfterWarmupKb = 0;
        long menuRssEndKb = 0;
        // How much the resident memory grew after warm-up: menu entry against menu entry when
        // the run came back to the menu after warm-up, otherwise the end against warm-up.
        double growthMb() const {
            return menuRssAfterWarmupKb > 0 && menuRssEndKb > 0
                       ? (menuRssEndKb - menuRssAfterWarmupKb) / 1024.0
                       : (rssEndKb - rssAfterWarmupKb) / 1024.0;
        }
    };

    // drawEvery: draw the picture after every n-th update (1 = always, as a headless run does).
    // routesDir: the recorded winning runs the monkey walks now and then. replayPath: where the
    // input script that replays a referee fault is written.
    // mapFile: a map to play instead of the title menu, as `korvessa --map` does ("" = none).
    SoakRun(uint64_t seed, const std::string& routesDir, const std::string& replayPath,
            int drawEvery = 1, std::string mapFile = "");

    // Runs `frames` updates under the referee. Returns false and sets *error (one line) when a
    // check fails.
    bool run(long frames, std::string* error);
    const Figures& figures() const { return figures_; }
    // The referee's fault that ended the run, if one did: its update and rule.
    const std::optional<std::pair<long long, std::string>>& refereeFault() const { return fault_; }
    // Prints the figures, one per line.
    std::string report() const;

    static constexpr long WARMUP_FRAMES = 10000;

  private:
    void onStateSwitch();
    void watchPlay();

    uint64_t seed_;
    int drawEvery_;
    Monkey monkey_;
    Figures figures_;
    // Live objects just after the first entry of each screen (each level counts as its own).
    std::map<std::string, long> baseline_;
    std::string lastState_;
    std::string error_;
    long frame_ = 0;
    // Per play state: what the archer and his bow were doing last update.
    bool wasDead_ = false;
    bool hadWon_ = false;
    bool wasCharging_ = false;
    bool crankTurned_ = false;
    // The falling bridge as the last update left it: whether the archer stood where it will
    // lie, and whether arrows were stuck in it.
    bool bridgeWasFlat_ = false;
    bool archerUnderBridge_ = false;
    bool arrowsInBridge_ = false;
    std::string replayPath_;
    std::string mapFile_;
    std::optional<std::pair<long long, std::string>> fault_;
    double lastPower_ = 0;
};
