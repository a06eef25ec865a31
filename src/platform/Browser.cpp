/*
 * Joins the game to the web page around it. In the emscripten build the browser calls browserFrame
 * for each frame, and inline JavaScript trades numbers and C strings with the page's
 * Module.korvessaPage object; the native build has stubs with the same signatures. The page calls
 * in through korvessa_page_visibility, which hands its event to whatever onPageVisibility stored.
 * The turn and that handler sit in function-local statics, so they outlast the caller that set
 * them. Each page hook is tested before it is called, so a page without it is simply not told.
 */
#include "platform/Browser.h"

#include <exception>
#include <utility>

#include "platform/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// EM_ASM names its arguments $0, $1 ...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#endif

namespace platform {

#ifdef __EMSCRIPTEN__

namespace {

// Kept here because emscripten's main loop takes a bare function pointer with no argument to carry
// the turn in.
std::function<bool()>& loopTurn() {
    static std::function<bool()> turn;
    return turn;
}

std::function<void(bool, bool)>& visibilityHandler() {
    static std::function<void(bool, bool)> handler;
    return handler;
}

void browserFrame() {
    // Stays false when the turn throws, so an exception ends the loop by the same path as a turn
    // that returns false.
    bool goOn = false;
    try {
        goOn = loopTurn()();
    } catch (const std::exception& e) {
        logError(e.what());
    } catch (...) {
        logError("unexpected internal error");
    }
    if (!goOn) {
        emscripten_cancel_main_loop();
        // The page shows the end of the game, as it shows a start-up error.
        EM_ASM({
            if (Module.onGameEnded) {
                Module.onGameEnded();
            }
        });
    }
}

}  // namespace

}  // namespace platform

// Called by the page (shell.html) from its visibilitychange listener.
extern "C" EMSCRIPTEN_KEEPALIVE void korvessa_page_visibility(int hidden, int focused) {
    auto& handler = platform::visibilityHandler();
    // Empty until onPageVisibility has been called; a page event that comes earlier is dropped.
    if (!handler) {
        return;
    }
    try {
        handler(hidden != 0, focused != 0);
    } catch (const std::exception& e) {
        platform::logError(e.what());
    }
}

namespace platform {

bool inBrowser() {
    return true;
}

void onPageVisibility(const std::function<void(bool hidden, bool focused)>& handler) {
    // Holds one handler: a later call replaces the earlier one.
    visibilityHandler() = handler;
}

PageRequests takePageRequests() {
    PageRequests r;
    // Reads and clears the bits in one piece of JavaScript, so no page event can run in between
    // and have its request wiped unseen. Bit 0 is the mute button: requests of 1 gives toggleMute
    // once, and the next call finds 0.
    const int asked = EM_ASM_INT({
        const page = Module.korvessaPage;
        if (!page) {
            return 0;
        }
        const asked = page.requests | 0;
        page.requests = 0;
        return asked;
    });
    r.toggleMute = (asked & 1) != 0;
    return r;
}

void tellPageProgress(long long updates, const std::string& screen, bool away) {
    // The screen's name crosses over only when it changes.
    static std::string told;
    // Screens A, A, B cross over as "A", null, "B", so the page has to remember the last name it
    // got.
    const bool changed = screen != told;
    if (changed) {
        told = screen;
    }
    // The count goes as a double, JavaScript's own number type, which is exact up to 2^53.
    EM_ASM(
        {
            if (Module.korvessaPage && Module.korvessaPage.progress) {
                Module.korvessaPage.progress($0, $1 ? UTF8ToString($1) : null, $2 != 0);
            }
        },
        static_cast<double>(updates), changed ? told.c_str() : nullptr, away ? 1 : 0);
}

void tellPageMuted(bool muted) {
    EM_ASM(
        {
            if (Module.korvessaPage && Module.korvessaPage.soundChanged) {
                Module.korvessaPage.soundChanged($0 != 0);
            }
        },
        muted ? 1 : 0);
}

void togglePageFullscreen() {
    EM_ASM({
        if (Module.korvessaPage && Module.korvessaPage.toggleFullscreen) {
            Module.korvessaPage.toggleFullscreen();
        }
    });
}

bool pageIsFullscreen() {
    return EM_ASM_INT({ return document.fullscreenElement ? 1 : 0; }) != 0;
}

LateFile lateFile(const std::string& path) {
    // A path the page does not list gives undefined, hence 0 and Here. The lookup is by exact
    // text, so the path must be spelled as the page's key is.
    const int state = EM_ASM_INT(
        {
            const page = Module.korvessaPage;
            const state = page && page.lateFiles ? page.lateFiles[UTF8ToString($0)] : undefined;
            return state == 'coming' ? 1 : state == 'failed' ? 2 : 0;
        },
        path.c_str());
    return state == 1 ? LateFile::Coming : state == 2 ? LateFile::Failed : LateFile::Here;
}

void playerFilesChanged() {
    EM_ASM({
        if (Module.korvessaPage && Module.korvessaPage.saveFiles) {
            Module.korvessaPage.saveFiles();
        }
    });
}

std::string pageQuery() {
    // The returned text lies in a buffer that emscripten reuses on its next such call, so it is
    // copied into a string at once. Percent escapes stay as they are.
    const char* search = emscripten_run_script_string(
        "typeof location === 'object' && location.search ? location.search : ''");
    std::string query = search != nullptr ? search : "";
    if (!query.empty() && query[0] == '?') {
        query.erase(0, 1);
    }
    return query;
}

bool runBrowserLoop(std::function<bool()> turn) {
    // Stored before the loop is set up, since browserFrame calls it without checking that it is
    // there.
    loopTurn() = std::move(turn);
    // Paced by the display (requestAnimationFrame): the fixed-step clock decides how many updates
    // each frame owes. main() returns normally afterwards; the runtime stays alive.
    emscripten_set_main_loop(browserFrame, 0, 0);
    // Reached because the last argument above is 0; with 1, emscripten would throw to unwind the
    // stack and never return here.
    return true;
}

#else

bool inBrowser() {
    return false;
}

std::string pageQuery() {
    return {};
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the browser build keeps the turn it is given
bool runBrowserLoop(std::function<bool()> /*turn*/) {
    return false;
}

void onPageVisibility(const std::function<void(bool hidden, bool focused)>& /*handler*/) {}

PageRequests takePageRequests() {
    return {};
}

void tellPageProgress(long long /*updates*/, const std::string& /*screen*/, bool /*away*/) {}

void tellPageMuted(bool /*muted*/) {}

void togglePageFullscreen() {}

bool pageIsFullscreen() {
    return false;
}

LateFile lateFile(const std::string& /*path*/) {
    // A native caller that waits while a file is Coming therefore never waits.
    return LateFile::Here;
}

void playerFilesChanged() {}

#endif

}  // namespace platform
