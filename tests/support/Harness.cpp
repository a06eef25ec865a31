/*
 * Runs a game headless for tests, one update at a time, with input supplied as events. Both
 * constructors hand a game to start, which initialises it with the given seed. The input helpers
 * build an event and inject it at once, while tap and click also leave a release in later_, which
 * step delivers after the next update.
 */
#include "support/Harness.h"

#include <stdexcept>
#include <string>

#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/sound/FlxSound.h"
#include "game/run/InitState.h"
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

// An empty factory would leave the game with no state to make, so a bare FlxState stands in.
flixel::FlxStateFactory orEmptyState(flixel::FlxStateFactory initial) {
    if (!initial) {
        return [] { return std::make_unique<flixel::FlxState>(); };
    }
    return initial;
}

}  // namespace

// FlxG::game is one global, so a second game is refused before it is even constructed.
Harness::Harness(flixel::FlxStateFactory initial, uint64_t seed, int width, int height) {
    if (flixel::FlxG::game != nullptr) {
        throw std::logic_error("a Harness (or another FlxGame) already exists");
    }
    start(std::make_unique<flixel::FlxGame>(width, height, orEmptyState(std::move(initial))), seed);
}

Harness::Harness(uint64_t seed, std::unique_ptr<flixel::FlxGame> game) {
    start(std::move(game), seed);
}

void Harness::start(std::unique_ptr<flixel::FlxGame> game, uint64_t seed) {
    game_ = std::move(game);
    flixel::FlxGameOptions options;
    options.app = InitState::appInfo();
    options.headless = true;
    options.seed = seed;
    std::string error;
    // A false return from init becomes an exception, so both ways of failing pass through the same
    // catch.
    try {
        if (!game_->init(options, &error)) {
            throw std::runtime_error("headless game failed to start: " + error);
        }
    } catch (...) {
        game_.reset();  // leave the framework clean for the next test
        throw;
    }
}

Harness::~Harness() = default;

GameHarness::GameHarness(flixel::FlxStateFactory initial, uint64_t seed, const GameOptions& options)
    : Harness(seed, std::make_unique<InitState>(options, std::move(initial))) {}

// Held-back releases go in after the first update: with tap and then step(3), the key is down for
// update one and its release is there for update two. Clearing the list keeps them from being sent
// again.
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

// Injecting the release here too would put both events before the same update, and the key might
// never be seen held.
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

// The axis position travels in the event's x field, and the axis itself in code.
void Harness::padAxis(int id, flixel::FlxGamepadAnalogAxis axis, double value) {
    inject(makeEvent(Type::PadAxis, static_cast<int>(axis), id, value));
}

void Harness::quit() {
    inject(makeEvent(Type::Quit));
}

// Draws first, so the pixels show the present state without advancing the game by an update.
platform::Image Harness::screenshot() {
    game_->draw();
    return game_->renderer()->readPixels();
}
