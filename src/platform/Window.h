#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Renderer.h"

struct SDL_Window;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;  // as SDL names it

namespace platform {

// Window-level happenings the frame loop reacts to (input goes into InputEvents instead).
// Exposed: the window's picture was lost and must be shown again. ScalingToggled: the player
// asked for the other way of fitting the picture (F10).
enum class WindowChange {
    FocusLost,
    FocusGained,
    Minimized,
    Restored,
    Resized,
    Exposed,
    ScalingToggled
};

// How the window is opened.
struct WindowConfig {
    std::string title;
    int width = 640;
    int height = 480;
    bool resizable = true;
    // The smallest size the player can shrink the window to.
    int minWidth = 640;
    int minHeight = 480;
    // A PNG shown as the window's icon ("" = none; one that cannot be read is warned about).
    std::string iconFile;
    // Optional SDL game-controller mapping file loaded after start-up ("" = none; a missing file
    // is not an error).
    std::string controllerDb;
};

// The desktop window, its events and the connected game controllers. Owns SDL's video, events
// and game-controller subsystems while it is open.
class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window. Returns false and sets *error to a one-line reason when there is no
    // display or the window cannot be created.
    bool open(const WindowConfig& config, std::string* error);
    // Called once by the next open(), as soon as SDL's video, events and game-controller
    // subsystems are up and before the window is made (then cleared): from then on another thread
    // may start another subsystem (under sdlSubsystems()) while the window and its renderer are
    // made. Not called when there is no display.
    static std::function<void()> whenSubsystemsReady;
    // The SDL_Window*, for the renderer.
    SDL_Window* sdlWindow() const { return window_; }
    // Puts the window's minimum size back after a renderer was made for it (SDL re-creates the
    // window for an OpenGL renderer, and the new one has no limits).
    void rendererMade();

    // How the open window really is (all false / empty before open()).
    struct Info {
        std::string title;
        int width = 0;
        int height = 0;
        bool resizable = false;
        bool fullscreen = false;
        bool borderless = false;
        bool alwaysOnTop = false;
        bool highDpi = false;
        bool hidden = false;
    };
    Info info() const;

    // Takes every pending platform event. Input is appended to `input` as InputEvents (mouse
    // positions mapped to game pixels through `viewport`, or through the picture's new place
    // after a resize, fitted by `scaling`); window changes to `changes`. Closing the window
    // appends a Quit event. Losing the focus (or being minimised) appends one FocusLost, getting
    // it back one FocusGained. Whenever the picture moves under a pointer that stays put (any
    // resize, fullscreen on or off, the other scaling), the pointer is mapped again: a MouseMove
    // to the game pixel now under it.
    void pollEvents(const Viewport& viewport, Scaling scaling, int gameW, int gameH,
                    std::vector<InputEvent>& input, std::vector<WindowChange>& changes);

    // Switches between the window and desktop fullscreen (SDL_WINDOW_FULLSCREEN_DESKTOP: no mode
    // change; on an X display without a window manager, which would never grant that, the
    // window itself is made borderless and as large as the screen). The renderer keeps the 4:3
    // picture sharp and letterboxed either way. F11 and ALT+ENTER call it from pollEvents, and
    // the game never sees those keys (nor F10, which asks for the other scaling). Returns
    // whether the window is fullscreen afterwards; without an open window it does nothing and
    // returns false.
    bool toggleFullscreen();
    bool isFullscreen() const;
    // Whether the pointer is over the black bars around the picture: in the window but off the
    // picture (as of the last pollEvents; a pointer not seen in the window yet is not).
    bool pointerOverBars() const;
    // Shows or hides the desktop's pointer while it is over this window.
    void showSystemCursor(bool shown);
    // Whether SDL shows the desktop's pointer over its windows now.
    static bool systemCursorShown();
    // Asks for a new window size (as a player dragging its corner would).
    void setSize(int width, int height);

    // --- Test devices, so the whole event path can be exercised on SDL's dummy display ---
    // A virtual game controller (SDL's own, so it is hot-plugged and read like a real pad).
    // Returns a handle, or -1 when SDL cannot make one.
    static int attachVirtualPad();
    static void detachVirtualPad(int handle);
    // The game-controller mapping SDL holds for a joystick GUID (32 hex digits), as a mapping
    // line; "" when it has none or no window is open.
    static std::string controllerMappingFor(const std::string& guid);
    static void setVirtualPadButton(int handle, PadButton button, bool down);
    // value -1..1 (triggers 0..1).
    static void setVirtualPadAxis(int handle, PadAxis axis, double value);
    // Synthetic device events, as the desktop would deliver them to this window.
    void pushKey(int sdlKeycode, bool down, bool repeat = false);
    void pushMouseMotion(int windowX, int windowY);
    void pushMouseButton(bool leftButton, bool down);
    void pushWindowChange(WindowChange change);
    void pushQuit();

  private:
    // SDL's mappings, then gamecontrollerdb.txt beside the data (`dataDb`) and in the player's
    // data folder (SDL_GAMECONTROLLERCONFIG stays above them); pads already plugged in are opened.
    void loadControllerMappings(const std::string& dataDb);
    // True when a key event is the fullscreen shortcut (or the release of one) and is used up.
    bool takeShortcut(bool down, int sdlKeycode, int flxKey, bool altFromSdl);
    // A finger on the screen (SDL_TouchFingerEvent*) as a touch event in game pixels.
    void addTouch(const void* sdlFingerEvent, const Viewport& view, int gameW, int gameH,
                  std::vector<InputEvent>& input);
    // The pads' axes as SDL holds them, reported where no event said so. In a browser a stick's
    // first value after the pad comes is taken as its rest and never sent as an event.
    void reportUnsentAxes(std::vector<InputEvent>& input);
    void addController(int deviceIndex, std::vector<InputEvent>& input);
    void removeController(int instanceId, std::vector<InputEvent>& input);
    int padFor(int instanceId) const;

    SDL_Window* window_ = nullptr;
    int minWidth_ = 0, minHeight_ = 0;
    bool sdlStarted_ = false;
    // SDL joystick instance id -> (small pad id, SDL_GameController*).
    std::map<int, std::pair<int, SDL_GameController*>> pads_;
    // Fingers touching now: SDL's finger id -> the small number the game knows it by.
    std::map<long long, int> fingers_;
    // The last value each pad's axes were reported with (pad id, axis) -> -1..1.
    std::map<std::pair<int, int>, double> sentAxes_;
    // Pads found while opening, announced by the first pollEvents.
    std::vector<InputEvent> pendingInput_;
    bool altHeld_ = false;
    std::vector<int> swallowed_;                // SDL key codes of shortcut keys still held
    std::vector<WindowChange> pendingChanges_;  // asked for by shortcuts during this poll
    // Maps the pointer through `view` (when it is over the window) as a MouseMove.
    void remapPointer(const Viewport& view, int gameW, int gameH, std::vector<InputEvent>& input);
    bool focused_ = true;  // no FocusLost since the last FocusGained
    // Where the pointer was last seen in the window (window pixels), and whether it is in it.
    bool pointerKnown_ = false;
    bool pointerInside_ = false;
    int pointerX_ = 0, pointerY_ = 0;
    // The picture's place as the last poll left it.
    Viewport view_;
    Viewport lastGiven_;  // the renderer's, as the last poll was given it
    bool viewKnown_ = false;
    int cursorShown_ = -1;  // what showSystemCursor last asked SDL for (-1: nothing yet)
    // Fullscreen made by hand (no window manager): the window's size before it.
    bool screenSized_ = false;
    int windowedW_ = 0, windowedH_ = 0;
};

// A window pixel mapped to a game pixel through the viewport (whatever its scaling), clamped to the
// game image.
struct GamePoint {
    int x = 0;
    int y = 0;
};
GamePoint windowToGame(const Viewport& viewport, double windowX, double windowY, int gameW,
                       int gameH);

// The same without the clamp (touches on the bars count where they are).
void windowToGameUnclamped(const Viewport& viewport, double windowX, double windowY, int gameW,
                           int gameH, double* gameX, double* gameY);

// The game's key code (Key value) for an SDL key code, or -1 for keys the game does not know.
int flxKeyCodeForSdlKey(int sdlKeycode);
// The place of a key on the keyboard, from SDL's scancode: the letter or digit a US keyboard has
// there; -1 for other keys, which sit in the same place on every layout.
int flxPlaceForSdlScancode(int scancode);
// The SDL key code that gives a game key code (the first, where several do), or -1.
int sdlKeyCodeForFlxKey(int flxKey);
// Whether a key going down toggles fullscreen: F11, or ENTER while ALT is held.
bool isFullscreenShortcut(int flxKey, bool altHeld);
// Whether a key going down switches between sharp and whole-number scaling: F10.
bool isScalingShortcut(int flxKey);

// Seconds from a fixed, monotonic origin (high resolution).
double monotonicSeconds();
// Gives the processor away for about `milliseconds`.
void sleepMilliseconds(int milliseconds);

}  // namespace platform
