#include "support/Harness.h"

#include <stdexcept>
#include <string>

#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "platform/Renderer.h"

using flixel::FlxInputEvent;
using Type = flixel::FlxInputEvent::Type;

namespace {

FlxInputEvent makeEvent(Type type, int code = 0, int pad = 0, double x = 0, double y = 0) {
    FlxInputEvent e;
    e.type = type;
    e.code = code;
    e.pad = pad;
    e.x = x;
    e.y = y;
    return e;
}

// Settings someone may have changed in an earlier test, back to how a fresh process has them.
void resetGlobals() {
    flixel::FlxG::keys.enabled = true;
    flixel::FlxG::mouse.enabled = true;
    flixel::FlxG::mouse.visible = true;
    flixel::FlxG::mouse.unload();
    flixel::FlxG::sound.volume = 1.0;
    flixel::FlxG::sound.muted = false;
}

}  // namespace

Harness::Harness(flixel::FlxStateFactory initial, uint64_t seed, int width, int height) {
    if (flixel::FlxG::game != nullptr) {
        throw std::logic_error("a Harness (or another FlxGame) already exists");
    }
    resetGlobals();
    if (!initial) {
        initial = [] { return std::make_unique<flixel::FlxState>(); };
    }
    game_ = std::make_unique<flixel::FlxGame>(width, height, std::move(initial));
    flixel::FlxGameOptions options;
    options.headless = true;
    options.seed = seed;
    std::string error;
    try {
        if (!game_->init(options, &error)) {
            throw std::runtime_error("headless game failed to start: " + error);
        }
    } catch (...) {
        game_.reset();  // leave the framework clean for the next test
        throw;
    }
}

Harness::~Harness() {
    game_.reset();
    resetGlobals();
}

void Harness::step(int n) {
    for (int i = 0; i < n; ++i) {
        game_->step();
        for (const FlxInputEvent& e : later_) {
            game_->injectEvent(e);
        }
        later_.clear();
    }
}

void Harness::inject(const FlxInputEvent& event) {
    game_->injectEvent(event);
}

void Harness::keyDown(flixel::FlxKey key) {
    inject(makeEvent(Type::KeyDown, static_cast<int>(key)));
}
void Harness::keyUp(flixel::FlxKey key) {
    inject(makeEvent(Type::KeyUp, static_cast<int>(key)));
}

void Harness::tap(flixel::FlxKey key) {
    keyDown(key);
    later_.push_back(makeEvent(Type::KeyUp, static_cast<int>(key)));
}

void Harness::mouseMove(double x, double y) {
    inject(makeEvent(Type::MouseMove, 0, 0, x, y));
}
void Harness::mouseDown() {
    inject(makeEvent(Type::MouseDown));
}
void Harness::mouseUp() {
    inject(makeEvent(Type::MouseUp));
}

void Harness::click() {
    mouseDown();
    later_.push_back(makeEvent(Type::MouseUp));
}

void Harness::padConnect(int id) {
    inject(makeEvent(Type::PadConnect, 0, id));
}
void Harness::padDisconnect(int id) {
    inject(makeEvent(Type::PadDisconnect, 0, id));
}

void Harness::padButton(int id, flixel::FlxGamepadInputID button, bool down) {
    inject(makeEvent(down ? Type::PadDown : Type::PadUp, static_cast<int>(button), id));
}

void Harness::padAxis(int id, flixel::FlxGamepadAnalogAxis axis, double value) {
    inject(makeEvent(Type::PadAxis, static_cast<int>(axis), id, value));
}

void Harness::quit() {
    inject(makeEvent(Type::Quit));
}

platform::Image Harness::screenshot() {
    game_->draw();
    return game_->renderer()->readPixels();
}
