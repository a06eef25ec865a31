/*
 * Drives the game one update at a time with the monkey's events and turns what it sees into
 * figures and at most one error. Two observers feed them: the state-switch listener, which
 * compares live-object counts and menu memory, and a look at the play state after each step, which
 * counts changes since the update before. The referee reports through a callback into the same
 * error string, which the loop tests after every update to end the run. The totals are filled in
 * after the loop, so the report is meant to be read after the run.
 */
#include "SoakRun.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include <utility>
#include <vector>

#include "flixel/FlxBasic.h"
#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/util/FlxSignal.h"
#include "game/entities/Arrow.h"
#include "game/entities/Bow.h"
#include "game/entities/Crank.h"
#include "game/entities/Drawbridge.h"
#include "game/entities/Player.h"
#include "game/run/GameOptions.h"
#include "game/run/InitState.h"
#include "game/run/Referee.h"
#include "game/screens/HelpState.h"
#include "game/screens/LevelSelect.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"

using flixel::FlxG;

namespace {

// The second number in statm is the resident size in pages: with 4096-byte pages, 5000 pages give
// 5000 * 4 = 20000 KB. An unreadable file gives 0.
long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident)) {
        return 0;
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Linux gives ru_maxrss in kilobytes, so it needs no conversion to match residentKb().
long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string stateName() {
    if (dynamic_cast<PlayState*>(FlxG::state) != nullptr) {
        return "PlayState";
    }
    if (dynamic_cast<MenuState*>(FlxG::state) != nullptr) {
        return "MenuState";
    }
    if (dynamic_cast<LevelSelect*>(FlxG::state) != nullptr) {
        return "LevelSelect";
    }
    if (dynamic_cast<HelpState*>(FlxG::state) != nullptr) {
        return "HelpState";
    }
    return FlxG::state != nullptr ? "other" : "none";
}

}  // namespace

// A drawEvery below 1 becomes 1, since run() takes the frame number modulo it and 0 would divide
// by zero. The monkey reads its routes here, so an unreadable one throws from this constructor.
SoakRun::SoakRun(uint64_t seed, const std::string& routesDir, const std::string& replayPath,
                 int drawEvery, std::string mapFile)
    : seed_(seed),
      drawEvery_(drawEvery < 1 ? 1 : drawEvery),
      monkey_(seed, routesDir),
      replayPath_(replayPath),
      mapFile_(std::move(mapFile)) {}

void SoakRun::onStateSwitch() {
    const std::string name = stateName();
    ++figures_.statesVisited[name];
    // Only once every level has been won: the first walk through each fills caches that last
    // (a level's far parts are composed when they first come into view).
    const bool everyLevelWon = figures_.levelWins.size() >= static_cast<size_t>(Monkey::LEVELS);
    // levelWins has one key per level won, so its size is the number of different levels won. The
    // first menu entry that qualifies sets both figures and later ones move only the end, so a
    // single entry shows a growth of 0.
    if (name == "MenuState" && frame_ > WARMUP_FRAMES && everyLevelWon) {
        const long resident = residentKb();
        if (figures_.menuRssAfterWarmupKb == 0) {
            figures_.menuRssAfterWarmupKb = resident;
        }
        figures_.menuRssEndKb = resident;
    }
    monkey_.stateEntered(frame_);
    if (name == "PlayState") {
        // lastState_ still names the state before, as it is updated at the very end of this
        // method. A play state straight after a play state is therefore a restart; coming from
        // another screen it is a new entry.
        if (lastState_ == "PlayState") {
            ++figures_.restarts;
        } else {
            ++figures_.levelsEntered;
        }
        ++figures_.levelCounts[PlayState::levelOn];
        // These describe the old level's archer, bow and bridge. Left over, they would give false
        // changes: a bow still marked as charging with enough power would count as an arrow fired
        // in the new level's first update.
        wasDead_ = hadWon_ = wasCharging_ = crankTurned_ = false;
        bridgeWasFlat_ = archerUnderBridge_ = arrowsInBridge_ = false;
        lastPower_ = 0;
    }
    // A screen (a level: its map) is built the same way every time, so once the old state's
    // objects are gone the count of live objects is exactly what it was the first time.
    const std::string screen =
        name == "PlayState" ? name + " " + std::to_string(PlayState::levelOn) : name;
    // One-shot sounds the new state started while it was built come and go at random (the
    // archer's greeting): they are not left over from the state before, so they do not count.
    long greetings = 0;
    for (const flixel::FlxSoundEvent& e : FlxG::sound.startedThisFrame) {
        if (FlxG::sound.music == nullptr || e.path != FlxG::sound.music->path()) {
            ++greetings;
        }
    }
    const long live = flixel::FlxBasic::liveCount() - greetings;
    // emplace stores the count only if the screen has no entry yet, so the first visit sets the
    // baseline and later ones leave it alone. If "PlayState 2" first came in with 400 objects, 401
    // or 399 on a later entry is an error. An error already set is kept, and no more checks are
    // made.
    auto [it, first] = baseline_.emplace(screen, live);
    if (!first && error_.empty()) {
        ++figures_.liveChecks;
        if (live != it->second) {
            error_ = "update " + std::to_string(frame_) + ": " + std::to_string(live) +
                     " live objects after switching to " + screen + " (from " + lastState_ + "), " +
                     std::to_string(it->second) + " the first time";
        }
    }
    lastState_ = name;
}

// Runs after every step and counts changes, not conditions: an archer who lies dead for 100
// updates is one death, because wasDead_ is true from the second update on. Each remembered value
// must be stored after its comparison, or the change would go unnoticed.
void SoakRun::watchPlay() {
    auto* play = dynamic_cast<PlayState*>(FlxG::state);
    if (play == nullptr || play->tobb == nullptr) {
        return;
    }
    const velmoor::Player* player = play->tobb;
    if (player->dead && !wasDead_) {
        ++figures_.deaths;
    }
    if (player->hasWon && !hadWon_) {
        ++figures_.wins;
        ++figures_.levelWins[PlayState::levelOn];
    }
    wasDead_ = player->dead;
    hadWon_ = player->hasWon;
    if (play->gameCrank != nullptr && play->gameCrank->getActivated() && !crankTurned_) {
        ++figures_.bridgesLowered[PlayState::levelOn];
    }
    crankTurned_ = play->gameCrank != nullptr && play->gameCrank->getActivated();
    if (const velmoor::Drawbridge* bridge = play->gameDrawbridge) {
        // On the update in which the bridge becomes flat, the two flags still hold what was seen
        // on the update before, while it was not yet flat. They are refreshed only while it is not
        // flat, so this test has to come before the refresh.
        if (bridge->isFlat() && !bridgeWasFlat_) {
            figures_.landingsOnArcher += archerUnderBridge_ ? 1 : 0;
            figures_.landingsWithArrows += arrowsInBridge_ ? 1 : 0;
        }
        bridgeWasFlat_ = bridge->isFlat();
        if (!bridgeWasFlat_) {
            // Where the bridge will lie once it has tipped over to the left.
            const flixel::FlxRect deck = bridge->flatBox();
            archerUnderBridge_ = !player->dead && player->getHitbox().overlaps(deck);
            arrowsInBridge_ = false;
            const flixel::FlxRect upright = bridge->getHitbox();
            // The box is grown by 1 on each side, so an arrow resting just against the face counts
            // too: x 100 and width 16 become x 99 and width 18.
            const flixel::FlxRect around(upright.x - 1, upright.y - 1, upright.width + 2,
                                         upright.height + 2);
            if (const auto* arrows = player->getArrows()) {
                for (const velmoor::Arrow* arrow : arrows->members) {
                    if (arrow != nullptr && arrow->exists && arrow->dead &&
                        arrow->getHitbox().overlaps(around)) {
                        arrowsInBridge_ = true;
                    }
                }
            }
        }
    }
    const auto* bow = dynamic_cast<const velmoor::Bow*>(player->getArm());
    if (bow != nullptr) {
        // The bow looses an arrow when a draw ends above its least power.
        if (wasCharging_ && !bow->charging && lastPower_ > bow->minPower) {
            ++figures_.arrowsFired;
        }
        // Kept for the next update: when the draw is found to have ended, it is the power from the
        // update before that is compared with the bow's least power.
        wasCharging_ = bow->charging;
        lastPower_ = bow->power;
    }
}

bool SoakRun::run(long frames, std::string* error) {
    GameOptions gameOptions;
    gameOptions.mapFile = mapFile_;
    InitState game(gameOptions);
    game.afterUpdate = nullptr;
    // Added before init so that no state switch from there on is missed. The listener holds this
    // object's address, so the object must outlive every switch that can still call it.
    FlxG::signals.postStateSwitch.add([this] { onStateSwitch(); });
    flixel::FlxGameOptions options;
    options.headless = true;
    options.seed = seed_;
    // The referee watches every update; its first fault ends the run with a replay script.
    Referee referee(game, seed_);
    std::string why;
    // Recording goes to a side file; replayPath_ is handed to the referee only after a fault, and
    // a run that ends without one discards the recording.
    if (!referee.recordTo(replayPath_ + ".part", &why)) {
        *error = why;
        return false;
    }
    referee.onFault = [this](const Referee::Fault& fault) {
        // The first error wins. If a live-object error came earlier, fault_ stays empty, and
        // soak_main, which shrinks only when it is set, leaves the replay uncut.
        if (error_.empty()) {
            error_ = "referee: " + fault.line();
            fault_ = std::make_pair(fault.update, fault.rule);
        }
    };
    if (!game.init(options, &why)) {
        *error = why;
        referee.discard();
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<flixel::FlxInputEvent> events;
    for (frame_ = 1; frame_ <= frames; ++frame_) {
        events.clear();
        monkey_.eventsFor(frame_, events);
        // Events go in before the step, so that the update they were planned for is the one that
        // sees them.
        for (const flixel::FlxInputEvent& e : events) {
            game.injectEvent(e);
        }
        game.step();
        if (frame_ % drawEvery_ == 0) {
            game.draw();
        }
        watchPlay();
        if (!error_.empty()) {
            break;
        }
        // A run that ends sooner leaves this figure at 0, which is why soak_main judges growth
        // only when more than WARMUP_FRAMES updates were asked for.
        if (frame_ == WARMUP_FRAMES) {
            figures_.rssAfterWarmupKb = residentKb();
        }
    }
    figures_.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures_.refereeChecks = referee.updatesChecked();
    if (referee.fault()) {
        if (referee.writeReplay(replayPath_, &why)) {
            error_ += " (replay: korvessa --headless --seed " + std::to_string(seed_) +
                      (mapFile_.empty() ? "" : " --map " + mapFile_) + " --input " + replayPath_ +
                      ")";
        } else {
            error_ += " (" + why + ")";
        }
    } else {
        referee.discard();
    }
    // A loop that runs out leaves frame_ one past the end: 50001 after 50000 updates. A break
    // leaves it on the failing update, which was played and so counts.
    figures_.frames = frame_ > frames ? frames : frame_;
    figures_.routesWalked = monkey_.routesWalked();
    figures_.rssEndKb = residentKb();
    figures_.peakRssKb = peakResidentKb();
    if (!error_.empty()) {
        *error = error_;
        return false;
    }
    return true;
}

std::string SoakRun::report() const {
    const Figures& f = figures_;
    std::ostringstream out;
    char line[160];
    std::snprintf(line, sizeof line, "frames:            %ld in %.1f s = %.0f updates per second\n",
                  f.frames, f.seconds,
                  f.seconds > 0 ? static_cast<double>(f.frames) / f.seconds : 0.0);
    out << line;
    out << "states visited:   ";
    for (const auto& [name, n] : f.statesVisited) {
        out << " " << name << " " << n;
    }
    out << "\n";
    out << "levels entered:    " << f.levelsEntered << " (";
    for (auto it = f.levelCounts.begin(); it != f.levelCounts.end(); ++it) {
        out << (it == f.levelCounts.begin() ? "" : ", ") << "level " << it->first << ": "
            << it->second;
    }
    out << " starts, restarts included), restarts after dying: " << f.restarts << "\n";
    out << "winning routes:    " << f.routesWalked << " walked\n";
    out << "deaths:            " << f.deaths << "\n";
    out << "wins:              " << f.wins << "\n";
    out << "arrows fired:      " << f.arrowsFired << "\n";
    out << "bridges lowered:  ";
    for (const auto& [level, n] : f.bridgesLowered) {
        out << " level " << level << ": " << n;
    }
    out << "\n";
    out << "bridge landings:   " << f.landingsOnArcher << " on the archer, " << f.landingsWithArrows
        << " with arrows in its face\n";
    out << "referee:           " << f.refereeChecks << " updates checked\n";
    out << "live-object checks: " << f.liveChecks << " state entries matched their first\n";
    std::snprintf(line, sizeof line, "peak resident:     %.1f MB\n", f.peakRssKb / 1024.0);
    out << line;
    std::snprintf(line, sizeof line,
                  "resident:          %.1f MB after %ld updates, %.1f MB at the end (%+.2f MB)\n",
                  f.rssAfterWarmupKb / 1024.0, WARMUP_FRAMES, f.rssEndKb / 1024.0,
                  (f.rssEndKb - f.rssAfterWarmupKb) / 1024.0);
    out << line;
    // Zero means that no menu entry qualified. When it is set, the end figure is set as well, so
    // growthMb() compares the same two menu figures that this line prints.
    if (f.menuRssAfterWarmupKb > 0) {
        std::snprintf(line, sizeof line,
                      "on the title menu: %.1f MB first after warm-up, %.1f MB last (%+.2f MB)\n",
                      f.menuRssAfterWarmupKb / 1024.0, f.menuRssEndKb / 1024.0, f.growthMb());
        out << line;
    }
    return out.str();
}
