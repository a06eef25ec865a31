#include "platform/Browser.h"

#include <exception>
#include <utility>

#include "platform/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__

namespace {

std::function<bool()>& loopTurn() {
    static std::function<bool()> turn;
    return turn;
}

void browserFrame() {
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

bool inBrowser() {
    return true;
}

std::string pageQuery() {
    const char* search = emscripten_run_script_string(
        "typeof location === 'object' && location.search ? location.search : ''");
    std::string query = search != nullptr ? search : "";
    if (!query.empty() && query[0] == '?') {
        query.erase(0, 1);
    }
    return query;
}

bool runBrowserLoop(std::function<bool()> turn) {
    loopTurn() = std::move(turn);
    // Paced by the display (requestAnimationFrame): the fixed-step clock decides how many updates
    // each frame owes. main() returns normally afterwards; the runtime stays alive.
    emscripten_set_main_loop(browserFrame, 0, 0);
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

#endif

}  // namespace platform
