#include "Monkey.h"

#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

#include "flixel/FlxCamera.h"
#include "flixel/FlxG.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKey.h"
#include "game/entities/Crank.h"
#include "game/entities/Drawbridge.h"
#include "game/entities/Player.h"
#include "game/screens/Button.h"
#include "game/screens/HelpState.h"
#include "game/screens/LevelSelect.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"

using flixel::FlxG;
using flixel::FlxGamepadAnalogAxis;
using flixel::FlxGamepadInputID;
using flixel::FlxInputEvent;
using flixel::FlxKey;
using Type = flixel::FlxInputEvent::Type;

namespace {

// For a PadAxis event, code is the axis and x its value; MouseMove uses x and y as the position.
// What a caller leaves out stays zero.
FlxInputEvent event(Type type, int code = 0, double x = 0, double y = 0) {
    FlxInputEvent e;
    e.type = type;
    e.code = code;
    e.x = x;
    e.y = y;
    return e;
}

int key(FlxKey k) {
    return static_cast<int>(k);
}

int button(FlxGamepadInputID b) {
    return static_cast<int>(b);
}

// Keys pressed at random: the game's own, the menus', and a few it ignores.
const std::array<FlxKey, 22> kNoiseKeys = {
    FlxKey::A,     FlxKey::D,     FlxKey::W,         FlxKey::S,     FlxKey::SPACE, FlxKey::ENTER,
    FlxKey::UP,    FlxKey::DOWN,  FlxKey::LEFT,      FlxKey::RIGHT, FlxKey::A,     FlxKey::D,
    FlxKey::SPACE, FlxKey::D,     FlxKey::BACKSPACE, FlxKey::TAB,   FlxKey::Q,     FlxKey::ZERO,
    FlxKey::PLUS,  FlxKey::MINUS, FlxKey::F1,        FlxKey::SHIFT};

// An entry listed twice is drawn twice as often: DPAD_RIGHT comes up 2 times in 15, the others
// once.
const std::array<FlxGamepadInputID, 15> kPadButtons = {FlxGamepadInputID::A,
                                                       FlxGamepadInputID::B,
                                                       FlxGamepadInputID::X,
                                                       FlxGamepadInputID::Y,
                                                       FlxGamepadInputID::DPAD_LEFT,
                                                       FlxGamepadInputID::DPAD_RIGHT,
                                                       FlxGamepadInputID::DPAD_UP,
                                                       FlxGamepadInputID::DPAD_DOWN,
                                                       FlxGamepadInputID::DPAD_RIGHT,
                                                       FlxGamepadInputID::RIGHT_TRIGGER,
                                                       FlxGamepadInputID::LEFT_TRIGGER,
                                                       FlxGamepadInputID::LEFT_SHOULDER,
                                                       FlxGamepadInputID::RIGHT_SHOULDER,
                                                       FlxGamepadInputID::START,
                                                       FlxGamepadInputID::BACK};

}  // namespace

// Every random draw is a statement of its own: the order in which a call's arguments are worked
// out differs between compilers, and the same seed must play the same game with g++ and clang.
Monkey::Monkey(uint64_t seed, const std::string& routesDir) : rng_(seed) {
    // The recorded winning runs are the routes: each starts from rest on the level's first update.
    for (int level = 1; level <= LEVELS; ++level) {
        const std::string path = routesDir + "/level" + std::to_string(level) + "_win.txt";
        std::string error;
        auto script = flixel::InputScript::load(path, &error);
        // One route that fails to load stops the construction, so a finished Monkey has a script
        // in every slot and routeEvents need not check.
        if (!script) {
            throw std::runtime_error(error);
        }
        routes_[static_cast<size_t>(level - 1)] = std::move(*script);
    }
}

// Each call takes from rng_, so adding, removing or reordering draws changes the game that a seed
// plays. That includes the operands of &&: a chance behind a false condition is not drawn at all.
bool Monkey::chance(double p) {
    return std::uniform_real_distribution<double>(0, 1)(rng_) < p;
}

// Both ends are included, so an index into an array needs size() - 1 as hi; lo must not exceed hi.
int Monkey::between(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

// Asks the live state itself, so the answer is right even when the game changed screens on its
// own. A null state fails every cast and counts as Other.
Monkey::Screen Monkey::screen() const {
    if (dynamic_cast<PlayState*>(FlxG::state) != nullptr) {
        return Screen::Play;
    }
    if (dynamic_cast<MenuState*>(FlxG::state) != nullptr) {
        return Screen::Menu;
    }
    if (dynamic_cast<LevelSelect*>(FlxG::state) != nullptr) {
        return Screen::LevelSelect;
    }
    if (dynamic_cast<HelpState*>(FlxG::state) != nullptr) {
        return Screen::Help;
    }
    return Screen::Other;
}

void Monkey::stateEntered(long frame) {
    enteredAt_ = frame;
    justEntered_ = true;
    routeStart_ = -1;
    intentAt_ = -1;
    planned_.clear();
    bridgeMove_ = BridgeMove::None;
    routeShotTaken_ = false;
}

void Monkey::eventsFor(long frame, std::vector<FlxInputEvent>& out) {
    const Screen now = screen();
    if (justEntered_) {
        justEntered_ = false;
        if (now == Screen::Play && PlayState::levelOn >= 1 && PlayState::levelOn <= LEVELS &&
            PlayState::mapFile.empty() && chance(0.45)) {
            // The route starts from rest: nothing held, no stick pushed.
            releaseEverything(out);
            routeStart_ = enteredAt_;
            routeLevel_ = PlayState::levelOn;
            ++routesWalked_;
        } else if (now != Screen::Play) {
            // Look around for a while before following the menu's plan.
            intentAt_ = frame + between(15, 200);
        }
    }
    if (onRoute()) {
        routeEvents(frame, out);
        routeBridgeShot(frame, out);
        return;
    }
    releaseDue(frame, out);
    for (auto it = planned_.begin(); it != planned_.end() && it->first <= frame;) {
        out.push_back(it->second);
        it = planned_.erase(it);
    }
    if (now == Screen::Play) {
        // A pause (the pad's Y comes up often) is looked at for a while, then ended.
        const auto* play = dynamic_cast<const PlayState*>(FlxG::state);
        if (play == nullptr || !play->attempt().paused()) {
            pausedSince_ = -1;
        } else if (pausedSince_ < 0) {
            pausedSince_ = frame;
            pauseLook_ = between(30, 300);
        } else if (frame - pausedSince_ == pauseLook_) {
            tapKey(frame, key(FlxKey::P));
        }
        if (bridgeMoves(frame, out)) {
            return;  // the move has the controls to itself
        }
        playNoise(frame, out);
    } else if (intentAt_ >= 0 && frame >= intentAt_) {
        intentAt_ = frame + between(60, 400);  // if the plan did not land, try again later
        menuIntent(frame, now);
    }
    anyNoise(frame, out);
}

void Monkey::routeEvents(long frame, std::vector<FlxInputEvent>& out) {
    const flixel::InputScript& route = routes_[static_cast<size_t>(routeLevel_ - 1)];
    // Script frames count from 1: with routeStart_ at 500, frame 500 plays script frame 1 and
    // frame 502 plays 3.
    const long f = frame - routeStart_ + 1;
    if (f > route.lastFrame() + ROUTE_PATIENCE) {
        // The route went wrong (the guards moved otherwise) and left him standing: play on.
        routeStart_ = -1;
        // Nothing is sent on this update; the noise takes over with the next call.
        return;
    }
    routeBuffer_.clear();
    route.eventsFor(f, routeBuffer_);
    for (const FlxInputEvent& e : routeBuffer_) {
        // A Quit in the recording would end the whole run along with the route.
        if (e.type != Type::Quit) {
            out.push_back(e);
        }
    }
}

namespace {

// The play state's archer, drawbridge and crank, when it has them all and he is alive.
struct BridgeScene {
    const velmoor::Player* archer = nullptr;
    const velmoor::Drawbridge* bridge = nullptr;
    const velmoor::Crank* crank = nullptr;
};

std::optional<BridgeScene> bridgeScene() {
    const auto* play = dynamic_cast<const PlayState*>(FlxG::state);
    if (play == nullptr || play->tobb == nullptr || play->gameDrawbridge == nullptr ||
        play->gameCrank == nullptr || play->tobb->dead || !play->gameDrawbridge->exists) {
        return std::nullopt;
    }
    return BridgeScene{play->tobb, play->gameDrawbridge, play->gameCrank};
}

// The face of the upright bridge on the archer's side, and how far he is from it; nothing when
// he is not level with it.
std::optional<std::pair<double, double>> faceInReach(const BridgeScene& s) {
    const velmoor::Drawbridge& b = *s.bridge;
    const double middle = s.archer->x + s.archer->width * 0.5;
    const double face = middle < b.x + b.width * 0.5 ? b.x : b.x + b.width;
    const double away = std::abs(middle - face);
    const bool level = s.archer->y < b.y + b.height && s.archer->y + s.archer->height > b.y;
    if (!level || away < 30 || away > 320) {
        return std::nullopt;
    }
    return std::make_pair(face, away);
}

}  // namespace

void Monkey::shootAt(double x, double y, long release, std::vector<FlxInputEvent>& out) {
    const double sx = FlxG::camera != nullptr ? FlxG::camera->scroll.x : 0;
    const double sy = FlxG::camera != nullptr ? FlxG::camera->scroll.y : 0;
    out.push_back(event(Type::MouseMove, 0, x - sx, y - sy));
    holdMouse(release, out);
}

bool Monkey::bridgeMoves(long frame, std::vector<FlxInputEvent>& out) {
    const std::optional<BridgeScene> scene = bridgeScene();
    if (!scene) {
        bridgeMove_ = BridgeMove::None;
        return false;
    }
    const velmoor::Drawbridge& bridge = *scene->bridge;
    const velmoor::Player& archer = *scene->archer;
    const bool upright = !bridge.isFlat() && !scene->crank->getActivated();
    if (bridgeMove_ == BridgeMove::None) {
        if (!upright || !chance(1.0 / 600)) {
            return false;
        }
        if (chance(0.5)) {
            // The bridge tips over to the left: it lands on what stands left of it, within its
            // height.
            const double zoneLeft = bridge.flatBox().x;
            const double zoneRight = bridge.x - archer.width;
            if (zoneRight - zoneLeft < 4) {
                return false;
            }
            releaseEverything(out);
            zoneSpot_ = std::uniform_real_distribution<double>(zoneLeft + 2, zoneRight - 2)(rng_);
            bridgeMove_ = BridgeMove::ToZone;
            bridgeMoveUntil_ = frame + 600;  // a zone behind a wall is given up
        } else {
            const auto face = faceInReach(*scene);
            if (!face) {
                return false;
            }
            releaseEverything(out);
            // Into the face, above where the deck will lie.
            const double top = bridge.y + 4;
            const double bottom = bridge.y + bridge.height - bridge.width - 12;
            const double y = std::uniform_real_distribution<double>(top, bottom)(rng_);
            const long release = frame + between(35, 75);
            shootAt(face->first, y, release, out);
            bridgeMove_ = BridgeMove::FaceShot;
            bridgeMoveUntil_ = release + 30;
        }
        return true;
    }
    switch (bridgeMove_) {
        case BridgeMove::ToZone: {
            const double dx = zoneSpot_ - archer.x;
            const int way = key(dx > 0 ? FlxKey::D : FlxKey::A);
            const int back = key(dx > 0 ? FlxKey::A : FlxKey::D);
            if (frame > bridgeMoveUntil_ || std::abs(dx) <= 2) {
                releaseEverything(out);
                if (frame > bridgeMoveUntil_) {
                    bridgeMove_ = BridgeMove::None;
                    break;
                }
                // There: aim over the bridge at its crank and let go at about full draw.
                const flixel::FlxRect c = scene->crank->getHitbox();
                const double x = c.x + c.width * 0.5 + between(-12, 12);
                const double y = c.y + c.height * 0.5 - 40 + between(-25, 25);
                const long release = frame + between(60, 80);
                shootAt(x, y, release, out);
                bridgeMove_ = BridgeMove::Landing;
                // The fall takes about two seconds after the arrow hits.
                bridgeMoveUntil_ = release + 180;
                break;
            }
            if (keysHeld_.count(back) != 0) {
                out.push_back(event(Type::KeyUp, back));
                keysHeld_.erase(back);
            }
            if (keysHeld_.count(way) == 0) {
                holdKey(way, bridgeMoveUntil_, out);
            }
            break;
        }
        case BridgeMove::Landing:
        case BridgeMove::FaceShot:
            // Standing still, the bow drawn or let go, until the bridge has had time to land.
            if (frame > bridgeMoveUntil_ ||
                (bridgeMove_ == BridgeMove::Landing && bridge.isFlat() && mouseUpAt_ < 0)) {
                bridgeMove_ = BridgeMove::None;
            }
            break;
        case BridgeMove::None:
            break;
    }
    return true;
}

void Monkey::routeBridgeShot(long frame, std::vector<FlxInputEvent>& out) {
    if (mouseUpAt_ >= 0 && mouseUpAt_ <= frame) {
        out.push_back(event(Type::MouseUp));
        mouseUpAt_ = -1;
    }
    if (routeShotTaken_) {
        return;
    }
    const std::optional<BridgeScene> scene = bridgeScene();
    // Once the route's arrow has turned the crank, while the bridge is still falling.
    if (!scene || !scene->crank->getActivated() || scene->bridge->isFlat()) {
        return;
    }
    const auto face = faceInReach(*scene);
    if (!face) {
        return;
    }
    routeShotTaken_ = true;
    const velmoor::Drawbridge& b = *scene->bridge;
    shootAt(face->first, b.y + (b.height - b.width) * 0.5, frame + 40, out);
}

void Monkey::menuIntent(long frame, Screen where) {
    auto clickButton = [&](double bx, double by) {
        clickAt(frame, bx + velmoor::Button::WIDTH * 0.5, by + velmoor::Button::HEIGHT * 0.5);
    };
    switch (where) {
        case Screen::Menu: {
            const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
            if (r < 0.8) {
                clickButton(280, 380);  // "Start Game"
            } else if (r < 0.95) {
                clickButton(280, 420);  // "Instructions"
            }
            break;
        }
        case Screen::LevelSelect: {
            // The levels in turn, so that every one of them (and its drawbridge) gets played.
            const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
            if (r < 0.9) {
                const ShippedLevel::Spot b =
                    Levels::SHIPPED[static_cast<size_t>(nextLevel_ - 1)].enter;
                clickButton(b.x, b.y);
                nextLevel_ = nextLevel_ % LEVELS + 1;
            } else if (r < 0.95) {
                clickButton(550, 450);  // "Back"
            } else {
                tapKey(frame, key(FlxKey::ESCAPE));
            }
            break;
        }
        case Screen::Help:
            if (chance(0.5)) {
                tapKey(frame, key(chance(0.5) ? FlxKey::ESCAPE : FlxKey::BACKSPACE));
            } else {
                clickButton(105, 15);  // "Back"
            }
            break;
        case Screen::Play:
        case Screen::Other:
            break;
    }
}

void Monkey::playNoise(long frame, std::vector<FlxInputEvent>& out) {
    // Mostly right-ward, since that is where the levels go.
    if (keysHeld_.count(key(FlxKey::D)) == 0 && keysHeld_.count(key(FlxKey::A)) == 0 &&
        chance(0.04)) {
        const FlxKey way = chance(0.7) ? FlxKey::D : FlxKey::A;
        holdKey(key(way), frame + between(10, 180), out);
    }
    if (chance(0.02)) {
        holdKey(key(FlxKey::SPACE), frame + between(1, 12), out);
    }
    if (chance(0.01)) {
        const FlxKey climb = chance(0.5) ? FlxKey::W : FlxKey::S;
        holdKey(key(climb), frame + between(10, 120), out);
    }
    // Aim somewhere and draw the bow for a moment; most draws are long enough to loose.
    if (mouseUpAt_ < 0 && chance(0.02)) {
        const int x = between(0, 639);
        const int y = between(0, 479);
        out.push_back(event(Type::MouseMove, 0, x, y));
        holdMouse(frame + between(3, 90), out);
    }
    if (chance(1.0 / 1500)) {
        tapKey(frame, key(FlxKey::K));  // give up the life
    }
    // A map of one's own (--map) is left only by the end of the run: the title menu leads to
    // the shipped levels.
    const bool ownMap = !PlayState::mapFile.empty();
    if (chance(1.0 / 5000) && !ownMap) {
        tapKey(frame, key(FlxKey::ESCAPE));  // back to the title menu
    }
    if (padConnected_ && chance(1.0 / 4000) && !ownMap) {
        const FlxGamepadInputID b =
            chance(0.5) ? FlxGamepadInputID::START : FlxGamepadInputID::BACK;
        holdPadButton(button(b), frame + between(1, 10), out);
    }
}

void Monkey::anyNoise(long frame, std::vector<FlxInputEvent>& out) {
    if (chance(1.0 / 25)) {
        const int x = between(-20, 660);
        const int y = between(-20, 500);
        out.push_back(event(Type::MouseMove, 0, x, y));
    }
    if (mouseUpAt_ < 0 && chance(1.0 / 400)) {
        holdMouse(frame + between(1, 30), out);
    }
    if (chance(1.0 / 60)) {
        const FlxKey k = kNoiseKeys[static_cast<size_t>(between(0, kNoiseKeys.size() - 1))];
        if (keysHeld_.count(key(k)) == 0) {
            holdKey(key(k), frame + between(1, 40), out);
        }
    }
    // The gamepad comes and goes, even with buttons held and sticks pushed.
    if (chance(1.0 / 900)) {
        out.push_back(event(padConnected_ ? Type::PadDisconnect : Type::PadConnect));
        padConnected_ = !padConnected_;
        if (!padConnected_) {
            padButtonsHeld_.clear();
            padAxes_.clear();
        }
    }
    if (!padConnected_) {
        return;
    }
    if (chance(1.0 / 50)) {
        const FlxGamepadInputID b =
            kPadButtons[static_cast<size_t>(between(0, kPadButtons.size() - 1))];
        const bool menuButton = b == FlxGamepadInputID::START || b == FlxGamepadInputID::BACK;
        const bool ownMap = screen() == Screen::Play && !PlayState::mapFile.empty();
        if (padButtonsHeld_.count(button(b)) == 0 && !(menuButton && ownMap)) {
            holdPadButton(button(b), frame + between(1, 90), out);
        }
    }
    if (chance(1.0 / 30)) {
        const int axis = between(0, static_cast<int>(FlxGamepadAnalogAxis::RIGHT_TRIGGER));
        const bool trigger = axis >= static_cast<int>(FlxGamepadAnalogAxis::LEFT_TRIGGER);
        double value = std::uniform_real_distribution<double>(trigger ? 0 : -1, 1)(rng_);
        if (chance(0.3)) {
            value = 0;  // sticks spring back to the middle
        }
        padAxes_[axis] = value;
        out.push_back(event(Type::PadAxis, axis, value));
    }
}

void Monkey::releaseDue(long frame, std::vector<FlxInputEvent>& out) {
    for (auto it = keysHeld_.begin(); it != keysHeld_.end();) {
        // A hold started on frame 100 for 1 update has 101 here and ends with the call for 101. A
        // frame already past counts as due too, so a skipped call delays a release but does not
        // lose it.
        if (it->second <= frame) {
            out.push_back(event(Type::KeyUp, it->first));
            it = keysHeld_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = padButtonsHeld_.begin(); it != padButtonsHeld_.end();) {
        if (it->second <= frame) {
            out.push_back(event(Type::PadUp, it->first));
            it = padButtonsHeld_.erase(it);
        } else {
            ++it;
        }
    }
    if (mouseUpAt_ >= 0 && mouseUpAt_ <= frame) {
        out.push_back(event(Type::MouseUp));
        mouseUpAt_ = -1;
    }
}

// Unlike releaseDue, this ignores the release frames. A route needs it because eventsFor does not
// reach releaseDue while one is playing.
void Monkey::releaseEverything(std::vector<FlxInputEvent>& out) {
    for (const auto& held : keysHeld_) {
        out.push_back(event(Type::KeyUp, held.first));
    }
    keysHeld_.clear();
    for (const auto& held : padButtonsHeld_) {
        out.push_back(event(Type::PadUp, held.first));
    }
    padButtonsHeld_.clear();
    for (auto& axis : padAxes_) {
        if (axis.second != 0) {
            out.push_back(event(Type::PadAxis, axis.first, 0));
            axis.second = 0;
        }
    }
    if (mouseUpAt_ >= 0) {
        out.push_back(event(Type::MouseUp));
        mouseUpAt_ = -1;
    }
}

// Pressing a held key again sends a second KeyDown and replaces its release frame, which may come
// sooner or later than the old one.
void Monkey::holdKey(int k, long until, std::vector<FlxInputEvent>& out) {
    out.push_back(event(Type::KeyDown, k));
    keysHeld_[k] = until;
}

void Monkey::holdPadButton(int b, long until, std::vector<FlxInputEvent>& out) {
    if (!padConnected_) {
        out.push_back(event(Type::PadConnect));
        padConnected_ = true;
    }
    out.push_back(event(Type::PadDown, b));
    padButtonsHeld_[b] = until;
}

// There is one release frame for the mouse and -1 means it is up, so callers check mouseUpAt_
// first.
void Monkey::holdMouse(long until, std::vector<FlxInputEvent>& out) {
    out.push_back(event(Type::MouseDown));
    mouseUpAt_ = until;
}

// Planned after eventsFor has emptied what was due, so it starts with the next call: planned on
// frame 100, the move and the press both go out on 101 and the release on 103. The earlier frame
// keeps the move ahead of the press.
void Monkey::clickAt(long frame, double x, double y) {
    planned_.emplace(frame, event(Type::MouseMove, 0, x, y));
    planned_.emplace(frame + 1, event(Type::MouseDown));
    planned_.emplace(frame + 3, event(Type::MouseUp));
}

// Planned on frame 200, the key goes down with the call for 201 and up with the one for 202.
void Monkey::tapKey(long frame, int k) {
    planned_.emplace(frame, event(Type::KeyDown, k));
    planned_.emplace(frame + 2, event(Type::KeyUp, k));
}
