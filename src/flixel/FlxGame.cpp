#include "flixel/FlxGame.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "flixel/FlxCamera.h"
#include "flixel/FlxState.h"
#include "flixel/input/FlxGamepad.h"
#include "flixel/input/FlxKeyboard.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/input/FlxTouch.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/system/FlxAssets.h"
#include "flixel/system/FlxBitmapFrontEnd.h"
#include "flixel/system/FlxDebugDraw.h"
#include "flixel/text/FlxBitmapText.h"
#include "flixel/util/FlxSignal.h"
#include "flixel/util/FlxTimer.h"
#include "platform/Browser.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/Window.h"

namespace flixel {

namespace {

// The state's background over opaque black: what an empty frame shows.
uint32_t overBlack(uint32_t argb) {
    const uint32_t a = argb >> 24;
    auto channel = [&](int shift) { return (((argb >> shift) & 0xFFu) * a / 255u) << shift; };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

}  // namespace

FlxGame::FlxGame(int gameWidth, int gameHeight, FlxStateFactory initialState, int updateFramerate,
                 int drawFramerate, bool /*skipSplash*/, bool /*startFullscreen*/)
    : initial_(std::move(initialState)) {
    FlxG::game = this;
    FlxG::width = gameWidth;
    FlxG::height = gameHeight;
    FlxG::updateFramerate = updateFramerate > 0 ? updateFramerate : 60;
    FlxG::drawFramerate = drawFramerate > 0 ? drawFramerate : 60;
    stepSeconds_ = 1.0 / FlxG::updateFramerate;
    FlxG::elapsed = stepSeconds_;
    FlxG::frameCount = 0;
}

FlxGame::~FlxGame() = default;

bool FlxGame::init(const FlxGameOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (initialised_) {
        return true;
    }
    options_ = options;
    platform::setAppInfo(options.app);
    // A run measured in updates (a frame limit, a script) never waits for the focus to come back:
    // the focus loss still lets go of what was held, as an input event the recording keeps.
    pauseOnFocusLost = !options.headless && options.frames < 0 && options.inputScript.empty();
    std::string why;
    if (options.headless) {
        renderer_ = platform::Renderer::createOffscreen(FlxG::width, FlxG::height, &why);
        if (!renderer_) {
            return fail("cannot create the offscreen renderer: " + why);
        }
    } else {
        platform::WindowConfig config;
        config.title = options.app.title;
        config.width = FlxG::width;
        config.height = FlxG::height;
        config.controllerDb = FlxAssets::resolve("gamecontrollerdb.txt");
        // The program's icon sits beside its data, named after it.
        if (!platform::inBrowser()) {
            config.iconFile = FlxAssets::root() + "/" + options.app.name + ".png";
        }
        auto window = std::make_unique<platform::Window>();
        if (!window->open(config, &why)) {
            return fail("no display available (" + why + "); run with --headless or set DISPLAY");
        }
        renderer_ = platform::Renderer::createForWindow(window->sdlWindow(), FlxG::width,
                                                        FlxG::height, true, &why);
        if (!renderer_) {
            return fail("cannot create a renderer for the window: " + why);
        }
        window->rendererMade();
        window_ = std::move(window);
        // A windowed screenshot reads the frame after it was shown.
        renderer_->keepFramesReadable(!options.screenshots.empty());
    }
    FlxG::renderer = renderer_.get();
    FlxG::sound.openDevice(!options.headless);
    applySettings();
    if (platform::inBrowser() && window_) {
        // A hidden tab gets no frames: the pause and the silence cannot wait for one.
        platform::onPageVisibility([this](bool hidden, bool focused) {
            if (hidden) {
                onFocusLost();
            } else if (focused) {
                onFocusGained();
            }
        });
    }
    FlxG::random.setSeed(options.seed);
    FlxDebugDraw::enabled = options.debug;
    FlxG::elapsed = stepSeconds_;
    FlxG::frameCount = frame_ = 0;
    FlxG::camera = FlxG::makePersistent<FlxCamera>(0, 0, FlxG::width, FlxG::height, 1);
    initialised_ = true;
    // The first state comes in exactly as every later one does.
    switchTo(initial_);
    return true;
}

void FlxGame::requestQuit(int exitCode) {
    quit_ = true;
    exitCode_ = exitCode;
}

void FlxGame::injectEvent(const FlxInputEvent& event) {
    queued_.push_back(event);
}

void FlxGame::requestSwitch(FlxStateFactory factory) {
    pending_ = std::move(factory);
}

void FlxGame::resetCamera() {
    FlxCamera* cam = FlxG::camera;
    if (cam != nullptr) {
        cam->scroll.set(0, 0);
        cam->target = nullptr;
        const double none = std::numeric_limits<double>::quiet_NaN();
        cam->minScrollX = cam->maxScrollX = cam->minScrollY = cam->maxScrollY = none;
        cam->stopFX();
        cam->active = true;  // a camera held by a paused screen moves again on the next
    }
    FlxG::worldBounds = FlxRect(-10, -10, FlxG::width + 20, FlxG::height + 20);
}

void FlxGame::switchTo(const FlxStateFactory& factory) {
    if (state_) {
        FlxG::signals.preStateSwitch.dispatch();
        state_.reset();
        FlxG::state = nullptr;
    }
    // The old state's objects, pictures, sounds and timers all end with it.
    FlxG::stateArena().clear();
    pauseCaption_ = nullptr;
    FlxG::bitmap.clearNonPersistent();
    FlxG::sound.destroySounds(false);
    FlxG::timers.clear();
    FlxG::timers.active = true;  // a state paused by its game does not pass the pause on
    resetCamera();

    std::unique_ptr<FlxState> next = factory ? factory() : nullptr;
    if (!next) {
        platform::logWarning("state factory returned no state; showing an empty one");
        next = std::make_unique<FlxState>();
    }
    state_ = std::move(next);
    if (platform::inBrowser()) {
        pageScreen_ = state_->stateName();  // named once here, not on every frame
    }
    // A pause of the game's own belongs to the screen that showed it.
    FlxG::mouse.setPaused(false);
    FlxG::state = state_.get();
    state_->create();
    FlxG::signals.postStateSwitch.dispatch();
}

namespace {

bool isRelease(FlxInputEvent::Type type) {
    return type == FlxInputEvent::Type::KeyUp || type == FlxInputEvent::Type::MouseUp ||
           type == FlxInputEvent::Type::PadUp || type == FlxInputEvent::Type::TouchUp;
}

// Which key or button a press or release event is about (its press type with pad and code), or
// nothing for other events.
std::optional<std::pair<FlxInputEvent::Type, long long>> pressIdentity(const FlxInputEvent& e) {
    using Type = FlxInputEvent::Type;
    switch (e.type) {
        case Type::KeyDown:
        case Type::KeyUp:
            return std::make_pair(Type::KeyDown, static_cast<long long>(e.code));
        case Type::MouseDown:
        case Type::MouseUp:
            return std::make_pair(Type::MouseDown, 0LL);
        case Type::PadDown:
        case Type::PadUp:
            return std::make_pair(Type::PadDown, static_cast<long long>(e.pad) * 100000 + e.code);
        case Type::TouchDown:
        case Type::TouchUp:
            return std::make_pair(Type::TouchDown, static_cast<long long>(e.code));
        default:
            return std::nullopt;
    }
}

}  // namespace

void FlxGame::applyEvent(const FlxInputEvent& e) {
    using Type = FlxInputEvent::Type;
    switch (e.type) {
        case Type::KeyDown:
            FlxG::keys.onKeyDown(static_cast<FlxKey>(e.code), static_cast<FlxKey>(e.place));
            break;
        case Type::KeyUp:
            FlxG::keys.onKeyUp(static_cast<FlxKey>(e.code), static_cast<FlxKey>(e.place));
            break;
        case Type::MouseMove:
            FlxG::mouse.onMove(e.x, e.y);
            break;
        case Type::MouseDown:
            FlxG::mouse.onButtonDown();
            break;
        case Type::MouseUp:
            FlxG::mouse.onButtonUp();
            break;
        case Type::PadConnect:
            FlxG::gamepads.connect(e.pad);
            break;
        case Type::PadDisconnect:
            FlxG::gamepads.disconnect(e.pad);
            break;
        case Type::PadDown:
        case Type::PadUp:
            FlxG::gamepads.onButton(e.pad, static_cast<FlxGamepadInputID>(e.code),
                                    e.type == Type::PadDown);
            break;
        case Type::PadAxis:
            if (e.code >= 0 && e.code <= static_cast<int>(FlxGamepadAnalogAxis::RIGHT_TRIGGER)) {
                FlxG::gamepads.onAxis(e.pad, static_cast<FlxGamepadAnalogAxis>(e.code), e.x);
            }
            break;
        case Type::FocusLost:
            releaseHeld();
            focusLostThisUpdate_ = true;
            break;
        case Type::FocusGained:
            break;
        case Type::Quit:
            requestQuit(0);
            break;
        case Type::TouchDown:
            FlxG::touches.onDown(e.code, e.x, e.y);
            break;
        case Type::TouchMove:
            FlxG::touches.onMove(e.code, e.x, e.y);
            break;
        case Type::TouchUp:
            FlxG::touches.onUp(e.code);
            break;
    }
}

void FlxGame::applyEvents() {
    // JUST_ states last exactly one update: they settle before this update's events land.
    FlxG::keys.advance();
    FlxG::mouse.advance();
    FlxG::gamepads.advance();
    FlxG::touches.advance();
    focusLostThisUpdate_ = false;
    // The two event lists trade places every update, so neither is allocated again.
    std::vector<FlxInputEvent>& events = applying_;
    events.clear();
    events.swap(queued_);
    if (eventSource) {
        eventSource(frame_, events);
    }
    // A key or button pressed and released within one update would otherwise never be seen
    // as pressed (a quick tap or click); its release waits for the next update instead.
    auto& wentDown = wentDown_;
    wentDown.clear();
    for (const FlxInputEvent& e : events) {
        const auto press = pressIdentity(e);
        if (press && isRelease(e.type) &&
            std::find(wentDown.begin(), wentDown.end(), *press) != wentDown.end()) {
            queued_.push_back(e);
            continue;
        }
        if (press && !isRelease(e.type)) {
            wentDown.push_back(*press);
        }
        applyEvent(e);
        if (onEventApplied) {
            onEventApplied(frame_, e);
        }
    }
    FlxG::mouse.updatePosition();
}

void FlxGame::step() {
    if (!initialised_) {
        throw std::logic_error("FlxGame::step() before init()");
    }
    FlxDebugDraw::beginWork();
    // The first state's create() ran in init(), before any update: what it started to play
    // belongs to the first frame.
    if (frame_ != 0) {
        FlxG::sound.startedThisFrame.clear();
    }
    FlxG::frameCount = ++frame_;
    FlxG::elapsed = stepSeconds_;
    FlxG::timers.beginFrame();

    if (pending_) {  // 1. deferred state switch, first: the new state's camera is in place
        FlxStateFactory factory = std::move(pending_);
        pending_ = nullptr;
        switchTo(factory);
    }
    applyEvents();  // 2. input of this frame, device then script; the pointer in world space
    if (FlxG::keys.justPressed(FlxKey::F3)) {
        FlxDebugDraw::toggle();  // the overlay only looks, so it may come and go at any frame
    }
    FlxG::signals.preUpdate.dispatch();  // 3. Controls.poll and friends
    if (state_) {  // 4. the state and its members (null only after a factory threw)
        state_->update(FlxG::elapsed);
    }
    FlxG::timers.update(FlxG::elapsed);  // 5. timers, then sounds
    FlxG::sound.update(FlxG::elapsed);
    FlxG::sound.handleVolumeKeys();
    if (FlxG::camera != nullptr && FlxG::camera->active) {  // 6. the camera (unless held)
        FlxG::camera->update(FlxG::elapsed);
    }
    FlxG::signals.postUpdate.dispatch();  // 7. post-update listeners, then the trace
    if (afterUpdate) {
        afterUpdate(frame_);
    }
    if (options_.frames >= 0 && frame_ >= options_.frames) {
        requestQuit(0);
    }
}

void FlxGame::draw() {
    if (!renderer_) {
        return;
    }
    renderer_->clear(
        overBlack(state_ ? state_->bgColor : (FlxG::camera ? FlxG::camera->bgColor : 0xFF000000u)));
    if (state_) {
        state_->draw();
        FlxDebugDraw::draw(*state_);
    }
    if (FlxG::mouse.visible) {
        FlxG::mouse.drawCursor();
    }
    FlxG::sound.drawVolumeDisplay();
}

void FlxGame::drawPaused() {
    draw();
    // A screen that shows a pause of its own is already saying so: no second band over it.
    if (!renderer_ || (state_ && state_->showsOwnPause())) {
        return;
    }
    if (pauseCaption_ == nullptr) {
        pauseCaption_ = FlxG::make<FlxBitmapText>(0, 0, "Paused");
        pauseCaption_->scale.set(2, 2);
        pauseCaption_->scrollFactor.set(0, 0);
        pauseCaption_->updateHitbox();
        pauseCaption_->setPosition(std::floor((FlxG::width - pauseCaption_->width) / 2),
                                   std::floor((FlxG::height - pauseCaption_->height) / 2));
    }
    // Dimmed a little, with the word on a dark band across the middle.
    const float bandH = static_cast<float>(pauseCaption_->height) + 16;
    const float bandY = static_cast<float>(pauseCaption_->y) - 8;
    renderer_->fillRect(0, 0, static_cast<float>(FlxG::width), static_cast<float>(FlxG::height),
                        0x40000000);
    renderer_->fillRect(0, bandY, static_cast<float>(FlxG::width), bandH, 0x90000000);
    pauseCaption_->draw();
}

void FlxGame::showPaused() {
    drawPaused();
    renderer_->present();
    pausedShown_ = true;
}

void FlxGame::applySettings() {
    // A page keeps them too, in its own storage (the page copies the player's folders there).
    const bool keep = !options_.headless;
    settingsPath_ = keep ? FlxSettings::defaultPath(options_.app.name) : "";
    if (settingsPath_.empty()) {
        if (renderer_ && options_.integerScale) {
            renderer_->setScaling(platform::Scaling::Whole);
        }
        return;
    }
    saved_ = FlxSettings::load(settingsPath_);
    extra_.extra = saved_.extra;
    FlxG::sound.volume = saved_.volume;
    FlxG::sound.muted = saved_.muted;
    savedIntegerScale_ = saved_.integerScale;
    if (renderer_) {
        renderer_->setScaling(saved_.integerScale || options_.integerScale
                                  ? platform::Scaling::Whole
                                  : platform::Scaling::Sharp);
    }
    // A page may only go fullscreen when the player asks, by a click or a key.
    if (saved_.fullscreen && window_ && !platform::inBrowser()) {
        window_->toggleFullscreen();
    }
}

void FlxGame::saveSettingsIfChanged() {
    if (settingsPath_.empty()) {
        return;
    }
    FlxSettings now;
    now.volume = FlxG::sound.volume;
    now.muted = FlxG::sound.muted;
    now.fullscreen = window_ && window_->isFullscreen();
    // Forced by the command line for this run, the saved choice stays; F10 changes it.
    now.integerScale = savedIntegerScale_;
    now.extra = extra_.extra;
    if (now == saved_) {
        return;
    }
    std::string error;
    // Only what changed in this run goes over the file, so a second game's choices stay.
    if (!now.save(settingsPath_, saved_, &error)) {
        platform::logWarning(error);
    }
    platform::playerFilesChanged();
    // Tried once per change: a folder that cannot be written is not retried every frame.
    saved_ = now;
}

void FlxGame::onFocusLost() {
    if (!pauseOnFocusLost || paused_) {
        return;
    }
    paused_ = true;
    releaseHeld();
    FlxG::mouse.setFocusPaused(true);
    FlxG::sound.pause();
    FlxG::signals.focusLost.dispatch();
}

void FlxGame::onFocusGained() {
    if (!paused_) {
        return;
    }
    paused_ = false;
    FlxG::mouse.setFocusPaused(false);
    // The time spent away is not owed to the simulation.
    resetClock();
    FlxG::sound.resume();
    FlxG::signals.focusGained.dispatch();
}

void FlxGame::releaseHeld() {
    // Keys let go while we were away would otherwise stay held for ever.
    FlxG::keys.reset();
    FlxG::mouse.reset();
    FlxG::touches.reset();
}

int FlxGame::advanceClock(double realSeconds) {
    if (realSeconds > 0 && std::isfinite(realSeconds)) {
        accumulator_ += realSeconds;
    }
    int due = 0;
    while (accumulator_ >= stepSeconds_ && due < MAX_CATCH_UP) {
        accumulator_ -= stepSeconds_;
        ++due;
    }
    if (accumulator_ >= stepSeconds_) {
        accumulator_ = 0;  // a long stall: run a few updates, forget the rest
    }
    return due;
}

double FlxGame::timeUntilNextUpdate() const {
    const double left = stepSeconds_ - accumulator_;
    return left > 0 ? left : 0;
}

void FlxGame::pollDevices() {
    if (!window_) {
        return;
    }
    std::vector<platform::WindowChange>& changes = windowChanges_;
    changes.clear();
    window_->pollEvents(renderer_->viewport(), renderer_->scaling(), FlxG::width, FlxG::height,
                        queued_, changes);
    for (platform::WindowChange c : changes) {
        switch (c) {
            case platform::WindowChange::FocusLost:
            case platform::WindowChange::Minimized:
                onFocusLost();
                break;
            case platform::WindowChange::FocusGained:
            case platform::WindowChange::Restored:
                onFocusGained();
                break;
            case platform::WindowChange::Resized:
            case platform::WindowChange::Exposed:
                // The renderer fits the picture on every present; a paused game shows its
                // picture again.
                pausedShown_ = false;
                break;
            case platform::WindowChange::ScalingToggled: {
                const bool whole = renderer_->scaling() != platform::Scaling::Whole;
                renderer_->setScaling(whole ? platform::Scaling::Whole : platform::Scaling::Sharp);
                savedIntegerScale_ = whole;
                pausedShown_ = false;
                break;
            }
        }
    }
    if (paused_) {
        keepWhilePaused();
    }
    if (platform::inBrowser()) {
        // The page's sound button, and what it shows (the volume keys change it too).
        if (platform::takePageRequests().toggleMute) {
            FlxG::sound.muted = !FlxG::sound.muted;
        }
        if (!pageToldMuted_ || *pageToldMuted_ != FlxG::sound.muted) {
            pageToldMuted_ = FlxG::sound.muted;
            platform::tellPageMuted(FlxG::sound.muted);
        }
    }
    FlxG::mouse.setOverBars(window_->pointerOverBars());
    window_->showSystemCursor(FlxG::mouse.systemCursorShown());
    saveSettingsIfChanged();
}

void FlxGame::keepWhilePaused() {
    // Input that arrives while away is stale by the time we resume (and would pile up over a
    // long pause). Kept: pads coming and going, the focus going and coming back (so the release
    // it stands for reaches the game, and a recording), where the pointer ended up, and a close
    // request, which is honoured at once since no update will run to apply it.
    std::vector<FlxInputEvent> kept;
    const FlxInputEvent* lastMove = nullptr;
    for (const FlxInputEvent& e : queued_) {
        switch (e.type) {
            case FlxInputEvent::Type::PadConnect:
            case FlxInputEvent::Type::PadDisconnect:
            case FlxInputEvent::Type::FocusLost:
            case FlxInputEvent::Type::FocusGained:
                kept.push_back(e);
                break;
            case FlxInputEvent::Type::MouseMove:
                lastMove = &e;
                break;
            case FlxInputEvent::Type::Quit:
                requestQuit(0);
                break;
            default:
                break;
        }
    }
    if (lastMove != nullptr) {
        kept.push_back(*lastMove);
    }
    queued_.swap(kept);
}

int FlxGame::run() {
    if (!initialised_) {
        throw std::logic_error("FlxGame::run() before init()");
    }
    if (options_.frames == 0) {
        return 0;
    }
    if (options_.headless) {
        // Back to back: a headless run is as fast as the machine allows.
        while (!quit_) {
            step();
            draw();
            if (afterDraw) {
                afterDraw(frame_);
            }
        }
        return exitCode_;
    }
    lastClock_ = clockNow();
    // The first update is due at once: the first picture does not wait an update's time for it.
    accumulator_ = stepSeconds_;
    // In a web page the browser calls each turn once per display frame, and this returns at once.
    if (platform::runBrowserLoop([this] {
            windowTurn();
            platform::tellPageProgress(frame_, pageScreen_, paused_);
            return !quit_;
        })) {
        return exitCode_;
    }
    auto sleep = [this](int ms) { sleeper ? sleeper(ms) : platform::sleepMilliseconds(ms); };
    auto nap = [this](double seconds) {
        if (shortSleeper) {
            shortSleeper(seconds);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        }
    };
    while (!quit_) {
        // Idle until the next update is due in one precise sleep, without going back to the
        // window's event queue first: a frame polls the window once, like any plain SDL loop.
        // While paused the loop only naps now and then to notice the focus coming back.
        const std::optional<double> wait = windowTurn();
        if (!wait || quit_) {
            continue;  // (a turn that ended the game does not wait out the next update's time)
        }
        if (paused_) {
            sleep(std::max(1, static_cast<int>(*wait * 1000.0)));
        } else {
            nap(std::max(*wait, SHORTEST_NAP));
        }
    }
    return exitCode_;
}

double FlxGame::clockNow() const {
    return clockSource ? clockSource() : platform::monotonicSeconds();
}

std::optional<double> FlxGame::windowTurn() {
    pollDevices();
    const double now = clockNow();
    const double real = now - lastClock_;
    lastClock_ = now;
    if (paused_) {
        // Nothing runs; the frozen picture says so. Wake now and then to notice the focus
        // coming back.
        if (!pausedShown_) {
            showPaused();
        }
        return 0.010;
    }
    pausedShown_ = false;
    const int due = advanceClock(real);
    int ran = 0;
    for (; ran < due && !quit_; ++ran) {
        step();
    }
    if (ran > 0) {
        draw();
        renderer_->present();
        if (afterDraw) {
            afterDraw(frame_);
        }
        // The time the updates and the draw took counts towards the next update, so the wait
        // that follows is what is really left of it.
        const double drawn = clockNow();
        if (drawn > lastClock_ && std::isfinite(drawn) && !quit_) {
            accumulator_ += drawn - lastClock_;
        }
        lastClock_ = drawn;
        if (accumulator_ >= stepSeconds_) {
            return std::nullopt;  // the next update is due already
        }
    }
    return timeUntilNextUpdate();
}

}  // namespace flixel
