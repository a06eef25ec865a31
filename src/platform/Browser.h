#pragma once
#include <functional>
#include <string>

// What differs when the game runs in a web page (the emscripten build). Natively these say
// "not in a browser" and do nothing.
namespace platform {

// Whether this build runs in a web page, where the browser owns the frame loop.
bool inBrowser();

// The page address's query, without the '?' ("level=2&debug"); "" natively or when there is none.
std::string pageQuery();

// Hands the frame loop to the browser: `turn` runs once per display frame until it returns
// false or throws (the error is logged, and the page's error handler shows it). Returns at once;
// whatever `turn` uses must outlive the caller, since the loop goes on after main() returns.
// Natively it returns false and never calls `turn`.
bool runBrowserLoop(std::function<bool()> turn);

// --- The page around the game (natively: nothing to report, nothing done) ---

// Tells the page how far the game has got, after each of the browser's frames: the updates run
// so far, the screen shown (its state's name) and whether the game is away (paused while the tab
// is hidden or the keys are elsewhere). The browser test waits on these rather than on the clock.
void tellPageProgress(long long updates, const std::string& screen, bool away);

// Called at once from the page's own event when the tab is hidden (hidden true) or shown again,
// with whether the page has the keyboard's focus then. The browser stops calling the frame loop
// while the tab is hidden, so whatever must happen then cannot wait for the next frame.
void onPageVisibility(const std::function<void(bool hidden, bool focused)>& handler);

// What the page's own buttons asked for since the last call.
struct PageRequests {
    bool toggleMute = false;
};
PageRequests takePageRequests();
// Tells the page whether the sound is off, for its sound button.
void tellPageMuted(bool muted);

// In a page, fullscreen is the page's (its button, F11 and ALT+ENTER): asks it to switch. Where
// the page may not go fullscreen (an embed that does not allow it) the page says so instead.
void togglePageFullscreen();
bool pageIsFullscreen();

// Files the page fetches only after the game has started (the music, which the title need not
// wait for). Here: not one of them, or it has arrived.
enum class LateFile { Here, Coming, Failed };
LateFile lateFile(const std::string& path);

// A file under the player's folders (settings, records) was written: the page copies them to
// its own storage, where they are still there next time.
void playerFilesChanged();

}  // namespace platform
