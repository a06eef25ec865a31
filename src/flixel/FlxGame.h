#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxRun.h"
#include "flixel/system/FlxInputEvent.h"
#include "flixel/system/FlxSettings.h"
#include "platform/AppInfo.h"

namespace platform {
class Renderer;
class Window;
enum class WindowChange;
}  // namespace platform

namespace flixel {

class FlxBitmapText;
class FlxState;
class InputScript;
class TraceWriter;

// How a run is set up (from the command line).
struct FlxGameOptions {
    bool headless = false;    // no window, no audio device, no sleeping; offscreen drawing
    long long frames = -1;    // stop (exit code 0) after this many updates; -1 = run until closed
    uint64_t seed = 1;        // FlxG::random's seed
    std::string inputScript;  // events to replay ("" = none)
    std::string recordFile;   // where to record live input ("" = off)
    std::string traceFile;    // JSON Lines trace ("" = off)
    std::vector<std::pair<long long, std::string>> screenshots;  // (update number, PNG path)
    bool debug = false;
    // Whole-number scaling only in the window, for this run (the saved choice stays as it is).
    bool integerScale = false;
    // The program's name, window title and version; init() hands it to the platform. By default
    // the one the program has set (platform::appInfo()).
    platform::AppInfo app = platform::appInfo();
};

// The game object: owns the window (or offscreen renderer), the fixed-step frame loop and the
// current state. One update per 1/60 s of simulated time; real time is accumulated and stalls are
// caught up by a bounded number of updates.
//
// Order of one update:
//   1. a pending state switch (old state destroyed, new one constructed, create()), so
//      everything below already sees the new state and its camera
//   2. input events of this frame applied (device, then script), the pointer's world position
//   3. FlxG::signals.preUpdate
//   4. the state's update()
//   5. timers, then sounds
//   6. the camera
//   7. FlxG::signals.postUpdate, then the trace line
class FlxGame {
  public:
    // Begins a fresh run (FlxRun); throws std::logic_error while another game exists.
    FlxGame(int gameWidth, int gameHeight, FlxStateFactory initialState, int updateFramerate = 60,
            int drawFramerate = 60, bool skipSplash = true, bool startFullscreen = false);
    // Ends the run: the state and everything the run made are destroyed, so the next game in this
    // process starts as a new process would.
    virtual ~FlxGame();

    // Opens the window (or the offscreen renderer) and audio, seeds FlxG::random, makes the
    // default camera and builds the first state (its create() runs here, before update 1).
    // Returns false and sets *error to one line on failure (e.g. "no display available (...);
    // run with --headless or set DISPLAY"). An AssetError from the first state propagates.
    bool init(const FlxGameOptions& options, std::string* error);
    // Runs until the window closes, a `quit` event, or the frame limit (exit code 0 after update
    // N of --frames N). Returns the exit code. Asset errors thrown inside the loop propagate to
    // the caller. Windowed: real time is accumulated, at most MAX_CATCH_UP updates run per loop
    // turn, one draw follows them, and the loop sleeps until the next update is due; losing
    // focus or minimising pauses. Headless: updates and draws run back to back, never pausing.
    // In a web page the same turns run once per display frame, called by the browser: run()
    // returns 0 at once and the game object must outlive main().
    int run();
    // One fixed update (steps 1-7 above), for tests and benchmarks.
    void step();
    // Draws the current state into the game image.
    void draw();
    // Draws the frozen picture of a paused game: the current state as it stands, with a quiet
    // "Paused" over it. The windowed loop shows it when the pause begins and whenever the
    // window needs its picture again.
    void drawPaused();

    platform::Renderer* renderer() const { return renderer_.get(); }
    // The desktop window; null in headless runs.
    platform::Window* window() const { return window_.get(); }
    // Takes the window's pending events: input into the next update's queue, focus and minimise
    // changes applied at once. While paused, stale input is dropped (pads coming and going and
    // the pointer's last position are kept) and a close request ends the run at once. Settings
    // changed since the last call are saved. run() does this every loop turn; nothing happens
    // headless.
    void pollDevices();
    const FlxGameOptions& options() const { return options_; }
    bool paused() const { return paused_; }
    // Ends the loop after the current frame with this exit code.
    void requestQuit(int exitCode = 0);
    // Queues an event to be applied at the start of the next update (tests, tools).
    void injectEvent(const FlxInputEvent& event);
    // Asks for another state at the start of the next update (FlxG::switchState lands here).
    // Several requests before then: the last one wins.
    void requestSwitch(FlxStateFactory factory);
    bool switchPending() const { return static_cast<bool>(pending_); }

    // The program's own settings (FlxSettings::extra): read from the settings file in windowed
    // runs, kept in memory only otherwise (headless, browser). A change is saved with the
    // framework's own settings, on the next loop turn.
    std::optional<std::string> setting(const std::string& key) const { return extra_.get(key); }
    void setSetting(const std::string& key, const std::string& value) { extra_.set(key, value); }
    // The settings file of this run ("" when settings are not kept), for messages.
    const std::string& settingsPath() const { return settingsPath_; }

    // Whether losing focus or minimising pauses the game. init() turns it off for headless runs,
    // which never pause, and for runs with a frame limit or an input script: their length is
    // counted in updates, and a pause that waits for the desktop to hand the focus back could
    // keep them from ever ending (with no window manager nobody does).
    bool pauseOnFocusLost = true;
    // The pause for focus or minimise changes of the window (the loop calls these; public so
    // that the pause rules can be exercised without a window). Pausing releases every key and
    // the mouse button at once; resuming never bursts catch-up updates.
    void onFocusLost();
    void onFocusGained();
    // True in the update whose input held a focus loss (the window's or a script's `window focus
    // lost`): whatever was held was let go where the game could not see it, so a drawn bow is
    // let down rather than loosed.
    bool focusLostThisUpdate() const { return focusLostThisUpdate_; }

    // The fixed-step clock. Adds `realSeconds` of wall time and returns how many updates are due
    // now: at most MAX_CATCH_UP; a longer backlog is dropped rather than run as a burst.
    static constexpr int MAX_CATCH_UP = 5;
    int advanceClock(double realSeconds);
    // Seconds until the next update is due (0 when one is due now).
    double timeUntilNextUpdate() const;
    // Forgets any accumulated time (after a pause).
    void resetClock() { accumulator_ = 0; }
    // Updates run so far (FlxG::frameCount).
    long long frame() const { return frame_; }

    // Hooks for scripted, recorded and traced runs (set before run(); empty = unused).
    // Step 1 of update `frame` (1-based): `events` already holds the device and injected events
    // of this frame; the hook appends the scripted ones, which are applied after them.
    std::function<void(long long frame, std::vector<FlxInputEvent>& events)> eventSource;
    // Called for every event applied, device and scripted alike, in order, before update
    // `frame` goes on (recording). A Quit event is reported too.
    std::function<void(long long frame, const FlxInputEvent& event)> onEventApplied;
    // Called at the end of step 7 of update `frame` (trace lines); the image drawn after it
    // follows in afterDraw.
    std::function<void(long long frame)> afterUpdate;
    // Called by run() after the frame drawn following update `frame` (screenshots: the renderer
    // holds that frame's image). step() alone never draws.
    std::function<void(long long frame)> afterDraw;
    // Where the windowed loop reads the time (seconds) and how it waits while paused
    // (milliseconds); empty = the platform's clock and sleep. Tests put a fake clock here to
    // drive pauses exactly.
    std::function<double()> clockSource;
    std::function<void(int milliseconds)> sleeper;
    // How the running loop waits for the next update (seconds, never less than SHORTEST_NAP);
    // empty = the standard library's precise sleep.
    std::function<void(double seconds)> shortSleeper;
    static constexpr double SHORTEST_NAP = 0.0001;

  private:
    void switchTo(const FlxStateFactory& factory);
    void applyEvents();
    void applyEvent(const FlxInputEvent& event);
    void resetCamera();
    void keepWhilePaused();
    // Keys and the mouse button let go unseen: no release edges (focus lost).
    void releaseHeld();
    double clockNow() const;
    // Windowed runs keep the player's settings (volume, mute, fullscreen, scaling): read in
    // init(), written whenever they change.
    void applySettings();
    void saveSettingsIfChanged();
    // The paused picture, drawn and shown again.
    void showPaused();
    // One turn of the windowed loop: device events, the updates now due, and a draw and present
    // when any ran. Returns how long to wait before the next turn (seconds), or nothing when the
    // next turn should follow at once.
    std::optional<double> windowTurn();

    // Destroyed in reverse order: the state, then the run (everything made in it, the pictures'
    // textures before the renderer they belong to), then the renderer and the window.
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<platform::Renderer> renderer_;
    FlxRun::Scope run_;
    FlxGameOptions options_;
    FlxStateFactory initial_;
    FlxStateFactory pending_;
    std::unique_ptr<FlxState> state_;
    std::vector<FlxInputEvent> queued_;  // device and injected events for the next update
    // Kept between updates only for their storage.
    std::vector<FlxInputEvent> applying_;
    std::vector<std::pair<FlxInputEvent::Type, long long>> wentDown_;
    std::vector<platform::WindowChange> windowChanges_;
    bool initialised_ = false;
    bool paused_ = false;
    bool focusLostThisUpdate_ = false;
    bool pausedShown_ = false;               // the paused picture is on the screen
    FlxBitmapText* pauseCaption_ = nullptr;  // made on the first pause in a state, owned by it
    std::string settingsPath_;               // "" = settings are not kept (headless, browser)
    bool savedIntegerScale_ = false;         // the saved choice, while --integer-scale rules
    FlxSettings saved_;                      // what this run read or last saved
    std::optional<bool> pageToldMuted_;      // what the page's sound button shows
    std::string pageScreen_;                 // the state's name, for the page (in a browser)
    FlxSettings extra_;                      // only its `extra`: the program's own settings
    bool quit_ = false;
    int exitCode_ = 0;
    long long frame_ = 0;
    double stepSeconds_ = 1.0 / 60.0;
    double accumulator_ = 0;
    double lastClock_ = 0;  // the windowed loop's previous reading of the clock
};

}  // namespace flixel
