#include "platform/Window.h"

#include <SDL.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "platform/AppInfo.h"
#include "platform/Browser.h"
#include "platform/ControllerMappings.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Subsystems.h"
#include "platform/X11Pointer.h"

namespace platform {

namespace {

constexpr Uint32 SUBSYSTEMS = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

int key(Key k) {
    return static_cast<int>(k);
}

int padButton(Uint8 sdlButton) {
    using B = PadButton;
    B id = B::NONE;
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            id = B::A;
            break;
        case SDL_CONTROLLER_BUTTON_B:
            id = B::B;
            break;
        case SDL_CONTROLLER_BUTTON_X:
            id = B::X;
            break;
        case SDL_CONTROLLER_BUTTON_Y:
            id = B::Y;
            break;
        case SDL_CONTROLLER_BUTTON_BACK:
            id = B::BACK;
            break;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            id = B::GUIDE;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            id = B::START;
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            id = B::LEFT_STICK_CLICK;
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            id = B::RIGHT_STICK_CLICK;
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            id = B::LEFT_SHOULDER;
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            id = B::RIGHT_SHOULDER;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            id = B::DPAD_UP;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            id = B::DPAD_DOWN;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            id = B::DPAD_LEFT;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            id = B::DPAD_RIGHT;
            break;
        default:
            break;
    }
    return static_cast<int>(id);
}

int padAxis(Uint8 sdlAxis) {
    using A = PadAxis;
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return static_cast<int>(A::LEFT_X);
        case SDL_CONTROLLER_AXIS_LEFTY:
            return static_cast<int>(A::LEFT_Y);
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return static_cast<int>(A::RIGHT_X);
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return static_cast<int>(A::RIGHT_Y);
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return static_cast<int>(A::LEFT_TRIGGER);
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return static_cast<int>(A::RIGHT_TRIGGER);
        default:
            return -1;
    }
}

// SDL axes run -32768..32767 (triggers 0..32767); the game wants -1..1 (triggers 0..1).
double normaliseAxis(Sint16 value) {
    return std::clamp(value / 32767.0, -1.0, 1.0);
}

// Virtual pads made for tests: handle -> the joystick we hold open to feed it.
std::map<int, SDL_Joystick*>& virtualPads() {
    static std::map<int, SDL_Joystick*> pads;
    return pads;
}

SDL_GameControllerButton sdlButton(PadButton id) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        if (padButton(static_cast<Uint8>(b)) == static_cast<int>(id)) {
            return static_cast<SDL_GameControllerButton>(b);
        }
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
}

SDL_GameControllerAxis sdlAxis(PadAxis axis) {
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        if (padAxis(static_cast<Uint8>(a)) == static_cast<int>(axis)) {
            return static_cast<SDL_GameControllerAxis>(a);
        }
    }
    return SDL_CONTROLLER_AXIS_INVALID;
}

InputEvent event(InputEvent::Type type) {
    InputEvent e;
    e.type = type;
    return e;
}

// Without a Wayland socket to name (no WAYLAND_SOCKET, no absolute WAYLAND_DISPLAY, no usable
// XDG_RUNTIME_DIR) no Wayland display can be reached, and trying prints the Wayland library's own
// "XDG_RUNTIME_DIR is invalid" line on stderr before our message. So the drivers are then tried
// in SDL's order without it, unless the player chose them (SDL_VIDEODRIVER).
void skipUnreachableWayland() {
    const auto absolute = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value != nullptr && value[0] == '/';
    };
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr || SDL_getenv("WAYLAND_SOCKET") != nullptr ||
        absolute("WAYLAND_DISPLAY") || absolute("XDG_RUNTIME_DIR")) {
        return;
    }
    std::string drivers;
    bool wayland = false;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        wayland = wayland || name == "wayland";
        if (name != "wayland") {
            drivers += (drivers.empty() ? "" : ",") + name;
        }
    }
    // An SDL without Wayland (the browser's) is left to choose as it always does.
    if (wayland) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
}

// Shows a PNG as the window's icon. A build without one names the file once and goes on.
void setIcon(SDL_Window* window, const std::string& path) {
    if (path.empty()) {
        return;
    }
    std::string why;
    std::optional<Image> icon = Image::load(path, &why);
    if (!icon) {
        logWarning(path + ": no window icon (" + why + ")");
        return;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(icon->data(), icon->width(), icon->height(), 32,
                                           icon->width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
}

// Whether the X display has a window manager (one that announces itself on the root window, as
// every EWMH manager does). Xlib is the one SDL has already loaded; the display is our own, for
// this one question. Unsure counts as yes, where SDL's own fullscreen is the right call.
bool x11HasWindowManager() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr) {
        return true;
    }
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using InternAtom = unsigned long (*)(void*, const char*, int);
    using RootWindow = unsigned long (*)(void*);
    using GetProperty =
        int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*,
                int*, unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    auto intern = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
    auto root = reinterpret_cast<RootWindow>(dlsym(xlib, "XDefaultRootWindow"));
    auto property = reinterpret_cast<GetProperty>(dlsym(xlib, "XGetWindowProperty"));
    auto release = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
    bool found = true;
    void* display = open != nullptr ? open(nullptr) : nullptr;
    if (display != nullptr && close != nullptr && intern != nullptr && root != nullptr &&
        property != nullptr && release != nullptr) {
        constexpr unsigned long XA_WINDOW = 33;
        const unsigned long check = intern(display, "_NET_SUPPORTING_WM_CHECK", 1);
        unsigned long type = 0, count = 0, after = 0;
        int format = 0;
        unsigned char* data = nullptr;
        found = check != 0 &&
                property(display, root(display), check, 0, 1, 0, XA_WINDOW, &type, &format, &count,
                         &after, &data) == 0 &&
                count > 0;
        if (data != nullptr) {
            release(data);
        }
    }
    if (display != nullptr && close != nullptr) {
        close(display);
    }
    dlclose(xlib);
    return found;
#endif
}

// The keys with a code of their own, outside the letter, digit, F-key and keypad-digit runs.
// Where several SDL keys share a code, the first listed is the one sdlKeyCodeForFlxKey gives.
struct NamedKey {
    SDL_Keycode sdl;
    Key key;
};
constexpr NamedKey NAMED_KEYS[] = {
    {SDLK_SPACE, Key::SPACE},
    {SDLK_RETURN, Key::ENTER},
    {SDLK_KP_ENTER, Key::ENTER},
    {SDLK_ESCAPE, Key::ESCAPE},
    {SDLK_BACKSPACE, Key::BACKSPACE},
    {SDLK_TAB, Key::TAB},
    {SDLK_LEFT, Key::LEFT},
    {SDLK_RIGHT, Key::RIGHT},
    {SDLK_UP, Key::UP},
    {SDLK_DOWN, Key::DOWN},
    {SDLK_PAGEUP, Key::PAGEUP},
    {SDLK_PAGEDOWN, Key::PAGEDOWN},
    {SDLK_HOME, Key::HOME},
    {SDLK_END, Key::END},
    // The volume keys: '=' shares its key with '+' on most layouts.
    {SDLK_EQUALS, Key::PLUS},
    {SDLK_PLUS, Key::PLUS},
    {SDLK_KP_PLUS, Key::PLUS},
    {SDLK_MINUS, Key::MINUS},
    {SDLK_KP_MINUS, Key::MINUS},
    {SDLK_LSHIFT, Key::SHIFT},
    {SDLK_RSHIFT, Key::SHIFT},
    {SDLK_LCTRL, Key::CONTROL},
    {SDLK_RCTRL, Key::CONTROL},
    {SDLK_LALT, Key::ALT},
    {SDLK_RALT, Key::ALT},
    {SDLK_KP_0, Key::NUMPADZERO},
    {SDLK_PAUSE, Key::PAUSE},
    {SDLK_CAPSLOCK, Key::CAPSLOCK},
    {SDLK_PRINTSCREEN, Key::PRINTSCREEN},
    {SDLK_INSERT, Key::INSERT},
    {SDLK_DELETE, Key::DELETE},
    {SDLK_KP_MULTIPLY, Key::NUMPADMULTIPLY},
    {SDLK_KP_PERIOD, Key::NUMPADPERIOD},
    {SDLK_KP_DIVIDE, Key::NUMPADSLASH},
    {SDLK_NUMLOCKCLEAR, Key::NUMLOCK},
    {SDLK_SCROLLLOCK, Key::SCROLL_LOCK},
    {SDLK_SEMICOLON, Key::SEMICOLON},
    {SDLK_COMMA, Key::COMMA},
    {SDLK_PERIOD, Key::PERIOD},
    {SDLK_SLASH, Key::SLASH},
    {SDLK_BACKQUOTE, Key::GRAVEACCENT},
    {SDLK_LEFTBRACKET, Key::LBRACKET},
    {SDLK_BACKSLASH, Key::BACKSLASH},
    {SDLK_RIGHTBRACKET, Key::RBRACKET},
    {SDLK_QUOTE, Key::QUOTE},
};

// Runs of SDL keys that map one to one onto a run of codes (SDL orders the keypad 1..9, then 0,
// so its 0 is a named key above).
struct KeyRun {
    SDL_Keycode first, last;
    Key key;
};
constexpr KeyRun KEY_RUNS[] = {
    {SDLK_a, SDLK_z, Key::A},
    {SDLK_0, SDLK_9, Key::ZERO},
    {SDLK_F1, SDLK_F12, Key::F1},
    {SDLK_KP_1, SDLK_KP_9, Key::NUMPADONE},
};

}  // namespace

int sdlKeyCodeForFlxKey(int flxKey) {
    for (const KeyRun& run : KEY_RUNS) {
        const int offset = flxKey - key(run.key);
        if (offset >= 0 && offset <= static_cast<int>(run.last - run.first)) {
            return static_cast<int>(run.first) + offset;
        }
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (key(named.key) == flxKey) {
            return static_cast<int>(named.sdl);
        }
    }
    return -1;
}

bool isFullscreenShortcut(int flxKey, bool altHeld) {
    return flxKey == key(Key::F11) || (altHeld && flxKey == key(Key::ENTER));
}

bool isScalingShortcut(int flxKey) {
    return flxKey == key(Key::F10);
}

int flxKeyCodeForSdlKey(int sdlKeycode) {
    for (const KeyRun& run : KEY_RUNS) {
        if (sdlKeycode >= run.first && sdlKeycode <= run.last) {
            return key(run.key) + (sdlKeycode - static_cast<int>(run.first));
        }
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.sdl == sdlKeycode) {
            return key(named.key);
        }
    }
    // Every other key still counts as a key press (it switches back from pad play).
    return sdlKeycode == SDLK_UNKNOWN ? -1 : key(Key::OTHER);
}

int flxPlaceForSdlScancode(int scancode) {
    // SDL names a scancode after the key a US keyboard has in that place.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return key(Key::A) + (scancode - SDL_SCANCODE_A);
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return key(Key::ONE) + (scancode - SDL_SCANCODE_1);
    }
    if (scancode == SDL_SCANCODE_0) {
        return key(Key::ZERO);
    }
    // The other keys (space, arrows, ESCAPE ...) sit in the same place on every layout.
    return -1;
}

void windowToGameUnclamped(const Viewport& viewport, double windowX, double windowY, int gameW,
                           int gameH, double* gameX, double* gameY) {
    // Each axis by the picture's own size on it, so a smooth scale's rounding is followed too.
    const double sx = viewport.w > 0 && gameW > 0 ? static_cast<double>(viewport.w) / gameW : 1.0;
    const double sy = viewport.h > 0 && gameH > 0 ? static_cast<double>(viewport.h) / gameH : 1.0;
    *gameX = std::floor((windowX - viewport.x) / sx);
    *gameY = std::floor((windowY - viewport.y) / sy);
}

GamePoint windowToGame(const Viewport& viewport, double windowX, double windowY, int gameW,
                       int gameH) {
    double gx = 0, gy = 0;
    windowToGameUnclamped(viewport, windowX, windowY, gameW, gameH, &gx, &gy);
    GamePoint p;
    // A pointer over the black bars sits on the nearest edge of the picture.
    p.x = static_cast<int>(std::clamp(gx, 0.0, static_cast<double>(std::max(0, gameW - 1))));
    p.y = static_cast<int>(std::clamp(gy, 0.0, static_cast<double>(std::max(0, gameH - 1))));
    return p;
}

double monotonicSeconds() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

void sleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) {
        SDL_Delay(static_cast<Uint32>(milliseconds));
    }
}

Window::~Window() {
    for (auto& [instance, pad] : pads_) {
        SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.second));
    }
    pads_.clear();
    if (sdlLeftToExit()) {
        return;  // the window and SDL's subsystems go with the process
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    }
    if (sdlStarted_) {
        const std::lock_guard<std::mutex> subsystems(sdlSubsystems());
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SUBSYSTEMS);
    }
}

std::function<void()> Window::whenSubsystemsReady;

bool Window::open(const WindowConfig& config, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (window_ != nullptr) {
        return true;
    }
    std::unique_lock<std::mutex> subsystems(sdlSubsystems());
    skipUnreachableWayland();
    if (SDL_InitSubSystem(SUBSYSTEMS) != 0) {
        return fail(SDL_GetError());
    }
    // With no display SDL quietly falls back to a driver that shows nothing; a game nobody
    // can see must not start unless that driver was asked for (SDL_VIDEODRIVER).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (wanted == nullptr || driver != wanted)) {
        SDL_QuitSubSystem(SUBSYSTEMS);
        return fail("no video device; only SDL's invisible " + driver + " driver is available");
    }
    sdlStarted_ = true;
    // Without a display SDL quietly falls back to a driver that shows nothing; a window nobody
    // can see is no window. Those drivers still count when asked for by name (tests).
    if (const char* shown = SDL_GetCurrentVideoDriver();
        shown != nullptr && SDL_getenv("SDL_VIDEODRIVER") == nullptr &&
        (SDL_strcmp(shown, "offscreen") == 0 || SDL_strcmp(shown, "dummy") == 0)) {
        return fail("no screen to show a window on");
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // The game is fully playable with keyboard and mouse.
        logWarning(std::string("game controllers unavailable: ") + SDL_GetError());
    } else {
        loadControllerMappings(config.controllerDb);
    }
    // Frame pacing is the loop's job; a vsync wait would fight it.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Pixels stay sharp when scaled. Set here, before the sound thread starts reading SDL's
    // hints (which SDL does not lock): the renderer's own setting of it then changes nothing.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    subsystems.unlock();
    if (whenSubsystemsReady) {
        const std::function<void()> ready = std::move(whenSubsystemsReady);
        whenSubsystemsReady = nullptr;
        ready();
    }
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (config.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    SDL_Window* w = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                     SDL_WINDOWPOS_UNDEFINED, config.width, config.height, flags);
    if (w == nullptr) {
        return fail(SDL_GetError());
    }
    window_ = w;
    // A page is as large as the browser makes it, a phone's or a small embed's too: the picture
    // is fitted into whatever the canvas is.
    minWidth_ = inBrowser() ? 0 : config.minWidth;
    minHeight_ = inBrowser() ? 0 : config.minHeight;
    rendererMade();
    setIcon(w, config.iconFile);
    return true;
}

Window::Info Window::info() const {
    Info out;
    SDL_Window* w = static_cast<SDL_Window*>(window_);
    if (w == nullptr) {
        return out;
    }
    out.title = SDL_GetWindowTitle(w);
    SDL_GetWindowSize(w, &out.width, &out.height);
    const Uint32 flags = SDL_GetWindowFlags(w);
    out.resizable = (flags & SDL_WINDOW_RESIZABLE) != 0;
    out.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    out.borderless = (flags & SDL_WINDOW_BORDERLESS) != 0;
    out.alwaysOnTop = (flags & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
    out.highDpi = (flags & SDL_WINDOW_ALLOW_HIGHDPI) != 0;
    out.hidden = (flags & SDL_WINDOW_HIDDEN) != 0;
    return out;
}

void Window::loadControllerMappings(const std::string& dataDb) {
    // SDL's own mappings come first, then the file beside the game's data, then the player's own
    // file, each able to correct the one before.
    addControllerMappingFile(dataDb);
    if (char* pref = SDL_GetPrefPath("", appInfo().name.c_str())) {
        addControllerMappingFile(std::string(pref) + "gamecontrollerdb.txt");
        SDL_free(pref);
    }
    // SDL_GAMECONTROLLERCONFIG needs nothing here: SDL reads it when the subsystem starts and
    // ranks it above mappings added later, so what the player set for this run always wins.
    // Pads plugged in before start-up were announced before these mappings existed; one that
    // only a file made usable would otherwise stay unseen until it is plugged in again.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        addController(i, pendingInput_);
    }
}

bool Window::toggleFullscreen() {
    SDL_Window* w = static_cast<SDL_Window*>(window_);
    if (w == nullptr) {
        return false;
    }
    if (inBrowser()) {
        // The whole page goes fullscreen, its buttons with it; the canvas follows its size.
        togglePageFullscreen();
        return pageIsFullscreen();
    }
    if (screenSized_) {
        SDL_SetWindowBordered(w, SDL_TRUE);
        SDL_SetWindowSize(w, windowedW_, windowedH_);
        // Where it was is not known for sure (SDL's idea of it may predate moves by other
        // programs); without a window manager nobody else places it, so it comes back centred.
        SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        screenSized_ = false;
        return isFullscreen();
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!isFullscreen() && driver != nullptr && SDL_strcmp(driver, "x11") == 0 &&
        !x11HasWindowManager()) {
        // Nobody would grant a fullscreen request: SDL would draw for the whole screen into the
        // unchanged window. Without a window manager the window takes any place and size asked.
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &screen) == 0) {
            SDL_GetWindowSize(w, &windowedW_, &windowedH_);
            SDL_SetWindowBordered(w, SDL_FALSE);
            SDL_SetWindowPosition(w, screen.x, screen.y);
            SDL_SetWindowSize(w, screen.w, screen.h);
            screenSized_ = true;
            return true;
        }
    }
    // The desktop's own mode: no video mode switch, and the renderer fits the 4:3 picture when
    // it presents.
    const Uint32 flags = isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(w, flags) != 0) {
        logWarning(std::string("cannot switch fullscreen: ") + SDL_GetError());
    }
    return isFullscreen();
}

bool Window::isFullscreen() const {
    if (inBrowser()) {
        return window_ != nullptr && pageIsFullscreen();
    }
    SDL_Window* w = static_cast<SDL_Window*>(window_);
    return w != nullptr && (screenSized_ || (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0);
}

void Window::rendererMade() {
    if (window_ != nullptr && minWidth_ > 0 && minHeight_ > 0) {
        SDL_SetWindowMinimumSize(static_cast<SDL_Window*>(window_), minWidth_, minHeight_);
    }
}

void Window::setSize(int width, int height) {
    if (window_ != nullptr) {
        SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
    }
}

int Window::attachVirtualPad() {
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) {
        return -1;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    if (joystick == nullptr) {
        SDL_JoystickDetachVirtual(device);
        return -1;
    }
    const int handle = SDL_JoystickInstanceID(joystick);
    virtualPads()[handle] = joystick;
    return handle;
}

void Window::detachVirtualPad(int handle) {
    auto it = virtualPads().find(handle);
    if (it == virtualPads().end()) {
        return;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == handle) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_JoystickClose(it->second);
    virtualPads().erase(it);
}

std::string Window::controllerMappingFor(const std::string& guid) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        return "";
    }
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid.c_str()));
    if (mapping == nullptr) {
        return "";
    }
    std::string out(mapping);
    SDL_free(mapping);
    return out;
}

void Window::setVirtualPadButton(int handle, PadButton button, bool down) {
    auto it = virtualPads().find(handle);
    const SDL_GameControllerButton b = sdlButton(button);
    if (it != virtualPads().end() && b != SDL_CONTROLLER_BUTTON_INVALID) {
        SDL_JoystickSetVirtualButton(it->second, b, down ? 1 : 0);
    }
}

void Window::setVirtualPadAxis(int handle, PadAxis axis, double value) {
    auto it = virtualPads().find(handle);
    const SDL_GameControllerAxis a = sdlAxis(axis);
    if (it != virtualPads().end() && a != SDL_CONTROLLER_AXIS_INVALID) {
        const double v = std::clamp(value, -1.0, 1.0) * 32767.0;
        SDL_JoystickSetVirtualAxis(it->second, a, static_cast<Sint16>(std::lround(v)));
    }
}

void Window::pushKey(int sdlKeycode, bool down, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sdlKeycode;
    SDL_PushEvent(&e);
}

void Window::pushMouseMotion(int windowX, int windowY) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = windowX;
    e.motion.y = windowY;
    SDL_PushEvent(&e);
}

void Window::pushMouseButton(bool leftButton, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = leftButton ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void Window::pushWindowChange(WindowChange change) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    switch (change) {
        case WindowChange::FocusLost:
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            break;
        case WindowChange::FocusGained:
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case WindowChange::Minimized:
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            break;
        case WindowChange::Restored:
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            break;
        case WindowChange::Resized:
            e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
            break;
        case WindowChange::Exposed:
            e.window.event = SDL_WINDOWEVENT_EXPOSED;
            break;
        case WindowChange::ScalingToggled:
            pendingChanges_.push_back(change);
            return;
    }
    if (window_ != nullptr) {
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_));
    }
    SDL_PushEvent(&e);
}

void Window::pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

int Window::padFor(int instanceId) const {
    auto it = pads_.find(instanceId);
    return it == pads_.end() ? -1 : it->second.first;
}

void Window::addController(int deviceIndex, std::vector<InputEvent>& input) {
    if (!SDL_IsGameController(deviceIndex)) {
        return;
    }
    const int instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0 || pads_.count(instance) != 0) {
        return;  // SDL reports pads already open at start-up a second time
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        logWarning(std::string("cannot open game controller: ") + SDL_GetError());
        return;
    }
    // The smallest id not in use, so the first pad is always 0 and a re-plugged pad gets its
    // old number back when nothing else took it.
    int id = 0;
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& [inst, pad] : pads_) {
            if (pad.first == id) {
                taken = true;
                ++id;
                break;
            }
        }
    }
    pads_[instance] = {id, controller};
    std::erase_if(sentAxes_, [&](const auto& sent) { return sent.first.first == id; });
    InputEvent e = event(InputEvent::Type::PadConnect);
    e.pad = id;
    input.push_back(e);
}

void Window::removeController(int instanceId, std::vector<InputEvent>& input) {
    auto it = pads_.find(instanceId);
    if (it == pads_.end()) {
        return;
    }
    InputEvent e = event(InputEvent::Type::PadDisconnect);
    e.pad = it->second.first;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.second));
    pads_.erase(it);
    std::erase_if(sentAxes_, [&](const auto& sent) { return sent.first.first == e.pad; });
    input.push_back(e);
}

void Window::addTouch(const void* sdlFingerEvent, const Viewport& view, int gameW, int gameH,
                      std::vector<InputEvent>& input) {
    const auto& f = *static_cast<const SDL_TouchFingerEvent*>(sdlFingerEvent);
    auto it = fingers_.find(f.fingerId);
    InputEvent e;
    if (f.type == SDL_FINGERDOWN) {
        if (it == fingers_.end()) {
            // The smallest number not touching now, so ids stay small however long the play.
            int id = 0;
            for (bool taken = true; taken;) {
                taken = false;
                for (const auto& [sdlId, small] : fingers_) {
                    if (small == id) {
                        taken = true;
                        ++id;
                        break;
                    }
                }
            }
            it = fingers_.emplace(f.fingerId, id).first;
        }
        e.type = InputEvent::Type::TouchDown;
    } else if (it == fingers_.end()) {
        return;  // a finger that went down before the window was ours
    } else {
        e.type = f.type == SDL_FINGERUP ? InputEvent::Type::TouchUp : InputEvent::Type::TouchMove;
    }
    e.code = it->second;
    if (f.type == SDL_FINGERUP) {
        fingers_.erase(it);
    }
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &windowW, &windowH);
    windowToGameUnclamped(view, f.x * windowW, f.y * windowH, gameW, gameH, &e.x, &e.y);
    input.push_back(e);
}

void Window::reportUnsentAxes(std::vector<InputEvent>& input) {
    // Natively every change comes as an event; only the browser's pads hold some back.
    if (!inBrowser()) {
        return;
    }
    for (const auto& [instance, pad] : pads_) {
        auto* controller = static_cast<SDL_GameController*>(pad.second);
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
            const int axis = padAxis(static_cast<Uint8>(a));
            if (axis < 0) {
                continue;
            }
            const double value = normaliseAxis(
                SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(a)));
            auto sent = sentAxes_.find({pad.first, axis});
            if (value == (sent == sentAxes_.end() ? 0.0 : sent->second)) {
                continue;
            }
            sentAxes_[{pad.first, axis}] = value;
            InputEvent e = event(InputEvent::Type::PadAxis);
            e.pad = pad.first;
            e.code = axis;
            e.x = value;
            input.push_back(e);
        }
    }
}

bool Window::takeShortcut(bool down, int sdlKeycode, int flxKey, bool altFromSdl) {
    // The key that toggled stays the window's until it is let go: the game never sees an ENTER
    // that was half of ALT+ENTER.
    auto taken = std::find(swallowed_.begin(), swallowed_.end(), sdlKeycode);
    if (!down) {
        if (taken == swallowed_.end()) {
            return false;
        }
        swallowed_.erase(taken);
        return true;
    }
    const bool fullscreen = isFullscreenShortcut(flxKey, altHeld_ || altFromSdl);
    if (!fullscreen && !isScalingShortcut(flxKey)) {
        return false;
    }
    if (taken == swallowed_.end()) {
        swallowed_.push_back(sdlKeycode);
    }
    if (fullscreen) {
        toggleFullscreen();
    } else {
        pendingChanges_.push_back(WindowChange::ScalingToggled);
    }
    return true;
}

void Window::pollEvents(const Viewport& viewport, Scaling scaling, int gameW, int gameH,
                        std::vector<InputEvent>& input, std::vector<WindowChange>& changes) {
    using Type = InputEvent::Type;
    input.insert(input.end(), pendingInput_.begin(), pendingInput_.end());
    pendingInput_.clear();
    // Pointer positions map through the picture's place in the window, which a resize in this
    // same batch (fullscreen on or off) has already moved before the renderer next presents.
    Viewport view = viewport;
    const auto samePlace = [](const Viewport& a, const Viewport& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    if (viewKnown_) {
        if (samePlace(viewport, lastGiven_)) {
            // Nothing presented since the last poll: the place worked out for a resize stands.
            view = view_;
        } else if (!samePlace(viewport, view_)) {
            // The picture moved without a resize here (the other scaling took effect at the last
            // present): a pointer that stays put is over another game pixel now.
            remapPointer(view, gameW, gameH, input);
        }
    }
    lastGiven_ = viewport;
    const auto lose = [&] {
        if (focused_) {
            focused_ = false;
            input.push_back(event(Type::FocusLost));
        }
    };
    const auto regain = [&] {
        if (!focused_) {
            focused_ = true;
            input.push_back(event(Type::FocusGained));
        }
    };
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        switch (ev.type) {
            case SDL_QUIT:
                input.push_back(event(Type::Quit));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const int code = flxKeyCodeForSdlKey(ev.key.keysym.sym);
                if (code == key(Key::ALT)) {
                    altHeld_ = ev.type == SDL_KEYDOWN;
                }
                if (code < 0 || ev.key.repeat != 0) {
                    break;
                }
                if (takeShortcut(ev.type == SDL_KEYDOWN, ev.key.keysym.sym, code,
                                 (ev.key.keysym.mod & KMOD_ALT) != 0)) {
                    break;
                }
                InputEvent e = event(ev.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp);
                e.code = code;
                e.place = flxPlaceForSdlScancode(ev.key.keysym.scancode);
                if (e.place == e.code) {
                    e.place = -1;
                }
                input.push_back(e);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                addTouch(&ev.tfinger, view, gameW, gameH, input);
                break;
            case SDL_MOUSEMOTION: {
                if (ev.motion.which == SDL_TOUCH_MOUSEID) {
                    break;  // a finger, which comes as a touch of its own
                }
                pointerKnown_ = pointerInside_ = true;
                pointerX_ = ev.motion.x;
                pointerY_ = ev.motion.y;
                const GamePoint p = windowToGame(view, ev.motion.x, ev.motion.y, gameW, gameH);
                InputEvent e = event(Type::MouseMove);
                e.x = p.x;
                e.y = p.y;
                input.push_back(e);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
                    input.push_back(
                        event(ev.type == SDL_MOUSEBUTTONDOWN ? Type::MouseDown : Type::MouseUp));
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                addController(ev.cdevice.which, input);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                removeController(ev.cdevice.which, input);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                const int pad = padFor(ev.cbutton.which);
                const int code = padButton(ev.cbutton.button);
                if (pad < 0 || code < 0) {
                    break;
                }
                InputEvent e =
                    event(ev.type == SDL_CONTROLLERBUTTONDOWN ? Type::PadDown : Type::PadUp);
                e.pad = pad;
                e.code = code;
                input.push_back(e);
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                const int pad = padFor(ev.caxis.which);
                const int axis = padAxis(ev.caxis.axis);
                if (pad < 0 || axis < 0) {
                    break;
                }
                InputEvent e = event(Type::PadAxis);
                e.pad = pad;
                e.code = axis;
                e.x = normaliseAxis(ev.caxis.value);
                sentAxes_[{pad, axis}] = e.x;
                input.push_back(e);
                break;
            }
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        lose();
                        changes.push_back(WindowChange::FocusLost);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        regain();
                        changes.push_back(WindowChange::FocusGained);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        lose();
                        changes.push_back(WindowChange::Minimized);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        regain();
                        changes.push_back(WindowChange::Restored);
                        break;
                    case SDL_WINDOWEVENT_ENTER:
                        pointerInside_ = true;
                        break;
                    case SDL_WINDOWEVENT_LEAVE:
                        pointerInside_ = false;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        if (ev.window.data1 > 0 && ev.window.data2 > 0) {
                            view = computeViewport(ev.window.data1, ev.window.data2, gameW, gameH,
                                                   scaling);
                        }
                        // A maximise or fullscreen brings no motion: the pointer that stayed
                        // put is over another game pixel now.
                        remapPointer(view, gameW, gameH, input);
                        changes.push_back(WindowChange::Resized);
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        changes.push_back(WindowChange::Exposed);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    reportUnsentAxes(input);
    changes.insert(changes.end(), pendingChanges_.begin(), pendingChanges_.end());
    pendingChanges_.clear();
    view_ = view;
    viewKnown_ = true;
}

void Window::remapPointer(const Viewport& view, int gameW, int gameH,
                          std::vector<InputEvent>& input) {
    // A window that moved (one brought back centred from fullscreen) has the still pointer at
    // another spot of it, with no motion to say so: where the display can tell, ask it.
    SDL_Window* w = static_cast<SDL_Window*>(window_);
    int x = 0, y = 0, ww = 0, wh = 0;
    if (w != nullptr && x11PointerInWindow(w, &x, &y)) {
        SDL_GetWindowSize(w, &ww, &wh);
        pointerX_ = x;
        pointerY_ = y;
        pointerKnown_ = true;
        pointerInside_ = x >= 0 && x < ww && y >= 0 && y < wh;
    }
    if (!pointerKnown_ || !pointerInside_) {
        return;
    }
    const GamePoint p = windowToGame(view, pointerX_, pointerY_, gameW, gameH);
    InputEvent e = event(InputEvent::Type::MouseMove);
    e.x = p.x;
    e.y = p.y;
    input.push_back(e);
}

bool Window::pointerOverBars() const {
    if (!pointerKnown_ || !pointerInside_ || !viewKnown_) {
        return false;
    }
    return pointerX_ < view_.x || pointerX_ >= view_.x + view_.w || pointerY_ < view_.y ||
           pointerY_ >= view_.y + view_.h;
}

void Window::showSystemCursor(bool shown) {
    const int want = shown ? 1 : 0;
    if (window_ == nullptr || cursorShown_ == want) {
        return;
    }
    cursorShown_ = want;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool Window::systemCursorShown() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

}  // namespace platform
