/*
 * One static object holds the state of a whole game run, and the static references that other
 * classes declare are bound here to its members, so using those names reads and writes the run
 * directly. A Scope resets the object when it is made and again when it is destroyed. Nothing is
 * rebound in between, because the reset reuses the same storage.
 */
#include "game/run/GameRun.h"

#include <memory>
#include <stdexcept>

#include "flixel/FlxG.h"
#include "game/run/Controls.h"
#include "game/screens/PlayReload.h"
#include "game/screens/PlayState.h"

namespace {
// The one game run of the process, rebuilt in place so that the references below always reach
// the current one.
GameRun gRun;
}  // namespace

std::optional<double>& velmoor::Controls::aimAngle = gRun.aimAngle;
double& velmoor::Controls::stickAngle = gRun.stickAngle;
double& velmoor::Controls::lastAimLength = gRun.lastAimLength;
double& velmoor::Controls::aimHeldFor = gRun.aimHeldFor;
bool& velmoor::Controls::usingGamepad = gRun.usingGamepad;
std::vector<flixel::FlxKey>& velmoor::Controls::boundKeys = gRun.boundKeys;
std::vector<flixel::FlxKey>& velmoor::Controls::ignoredKeys = gRun.ignoredKeys;
std::vector<flixel::FlxGamepadInputID>& velmoor::Controls::ignoredButtons = gRun.ignoredButtons;
velmoor::TouchState& velmoor::TouchInput::state = gRun.touch;
bool& velmoor::TouchInput::usingTouch = gRun.touch.usingTouch;
bool& velmoor::TouchInput::controlsShown = gRun.touch.controlsShown;
bool& velmoor::TouchInput::menuShown = gRun.touch.menuShown;
int& PlayState::levelOn = gRun.levelOn;
std::string& PlayState::mapFile = gRun.mapFile;
MapWatch& PlayReload::mapWatch = gRun.mapWatch;
std::shared_ptr<const LevelMap>& PlayState::loadedLevel = gRun.loadedLevel;
GameOptions& GameOptions::current = gRun.options;
Records& Records::current = gRun.records;
std::string& Records::file = gRun.recordsFile;
int& Records::deathsThisVisit = gRun.deathsThisVisit;

void GameRun::restart() {
    // The new object has the same type and address as the old, which keeps every reference above
    // valid.
    std::destroy_at(&gRun);
    std::construct_at(&gRun);
}

GameRun::Scope::Scope() {
    // Checked before the reset, so a refused second Scope leaves the running game's state
    // untouched.
    if (flixel::FlxG::game != nullptr) {
        throw std::logic_error("only one game may run at a time");
    }
    restart();
}

GameRun::Scope::~Scope() {
    restart();
}
