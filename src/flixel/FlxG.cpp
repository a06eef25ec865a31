#include "flixel/FlxG.h"

#include "flixel/FlxCamera.h"
#include "flixel/FlxGame.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/util/FlxSignal.h"
#include "flixel/util/FlxTimer.h"
#include "platform/Log.h"

namespace flixel {

double FlxG::elapsed = 1.0 / 60.0;
int FlxG::width = 640;
int FlxG::height = 480;
FlxRect FlxG::worldBounds(-10, -10, 640 + 20, 480 + 20);
int FlxG::updateFramerate = 60;
int FlxG::drawFramerate = 60;
long long FlxG::frameCount = 0;

FlxKeyboard FlxG::keys;
FlxMouse FlxG::mouse;
FlxGamepadManager FlxG::gamepads;
FlxSoundFrontEnd FlxG::sound;
FlxBitmapFrontEnd FlxG::bitmap;
FlxRandom FlxG::random;
FlxSignals FlxG::signals;
FlxTimerManager FlxG::timers;

FlxCamera* FlxG::camera = nullptr;
FlxState* FlxG::state = nullptr;
FlxGame* FlxG::game = nullptr;
platform::Renderer* FlxG::renderer = nullptr;

namespace {
// Defined after the front ends above so that, at exit, the objects they own go first (statics in
// one file are destroyed in reverse order of definition).
FlxArena gGlobalArena;
FlxArena gStateArena;
}  // namespace

FlxArena& FlxG::stateArena() {
    return gStateArena;
}
FlxArena& FlxG::globalArena() {
    return gGlobalArena;
}

void FlxG::switchState(FlxStateFactory factory) {
    if (game == nullptr) {
        platform::logWarning("switchState ignored: no game is running");
        return;
    }
    game->requestSwitch(std::move(factory));
}

}  // namespace flixel
