/*
 * Keeps the framework's state between frames in one static object and binds the names in FlxG,
 * FlxDebugDraw and FlxTrace to its members. A reset destroys that object and builds another at the
 * same address, which a Scope does at both ends of its life. The names need no rebinding, but
 * pointers to things the old run owned do not survive.
 */
#include "flixel/FlxRun.h"

#include <memory>
#include <stdexcept>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/FlxState.h"
#include "flixel/system/FlxDebugDraw.h"
#include "flixel/system/FlxTrace.h"

namespace flixel {

namespace {
// The one run of the process. A new run is built in its place, so the references below (bound to
// its members once, before anything runs) always reach the current one.
FlxRun gRun;
}  // namespace

double& FlxG::elapsed = gRun.elapsed;
int& FlxG::width = gRun.width;
int& FlxG::height = gRun.height;
FlxRect& FlxG::worldBounds = gRun.worldBounds;
int& FlxG::updateFramerate = gRun.updateFramerate;
int& FlxG::drawFramerate = gRun.drawFramerate;
long long& FlxG::frameCount = gRun.frameCount;
FlxKeyboard& FlxG::keys = gRun.keys;
FlxMouse& FlxG::mouse = gRun.mouse;
FlxGamepadManager& FlxG::gamepads = gRun.gamepads;
FlxTouchManager& FlxG::touches = gRun.touches;
FlxSoundFrontEnd& FlxG::sound = gRun.sound;
FlxBitmapFrontEnd& FlxG::bitmap = gRun.bitmap;
FlxRandom& FlxG::random = gRun.random;
FlxSignals& FlxG::signals = gRun.signals;
FlxTimerManager& FlxG::timers = gRun.timers;
FlxCamera*& FlxG::camera = gRun.camera;
FlxState*& FlxG::state = gRun.state;
FlxGame*& FlxG::game = gRun.game;
platform::Renderer*& FlxG::renderer = gRun.renderer;
bool& FlxDebugDraw::enabled = gRun.debugDraw;
std::vector<double>& FlxDebugDraw::times_ = gRun.frameTimes;
double& FlxDebugDraw::workStart_ = gRun.workStart;

std::vector<FlxTrace::Writer>& FlxTrace::writers() {
    return gRun.traceWriters;
}

FlxArena& FlxG::stateArena() {
    return gRun.stateArena;
}
FlxArena& FlxG::globalArena() {
    return gRun.globalArena;
}

FlxRun& FlxRun::current() {
    return gRun;
}

void FlxRun::restart() {
    // Both runs use the same storage, so the old one must end first; the header's initialisers
    // then apply again, making width 640 and camera null.
    std::destroy_at(&gRun);
    std::construct_at(&gRun);
}

FlxRun::Scope::Scope() {
    // Tested before the restart, so a throw leaves the running game's state untouched.
    if (gRun.game != nullptr) {
        throw std::logic_error("only one FlxGame may exist at a time");
    }
    restart();
}

FlxRun::Scope::~Scope() {
    restart();
}

}  // namespace flixel
