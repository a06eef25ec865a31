// The program entry: reads the command line, checks the data the game needs and runs it (or the
// map checker), turning every error into one line and an exit code.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "game/level/MapChecker.h"
#include "game/run/AssetPaths.h"
#include "game/run/CommandLine.h"
#include "game/run/GameOptions.h"
#include "game/run/InitState.h"
#include "game/run/Main.h"
#include "game/run/StartupCheck.h"
#include "platform/AppInfo.h"
#include "platform/Audio.h"
#include "platform/Browser.h"
#include "platform/FileWrite.h"
#include "platform/Log.h"
#include "platform/Subsystems.h"

namespace {

// One line for what went wrong, and the exit code. A broken shipped file comes first: whatever
// failed while the game was made ready beside the check, it is the file that is reported.
int reportFailure(const std::string& what) {
    try {
        StartupCheck::settle();
    } catch (const std::exception& e) {
        // Asset errors already read "<file>: <reason>".
        platform::logError(e.what());
        return 1;
    }
    platform::logError(what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // However main ends, the check's threads end first, before the statics they use go.
    struct CheckEnds {
        ~CheckEnds() { StartupCheck::finish(); }
    } checkEnds;
    // Messages from here on start with the game's name, before the game object exists.
    platform::setAppInfo(InitState::appInfo());
    platform::reportFileSizeLimitAsError();
    try {
        // A web page has no command line; its address stands in for the options that mean
        // something there.
        const CommandLine cl =
            platform::inBrowser()
                ? CommandLine::parse(CommandLine::argsFromQuery(platform::pageQuery()))
                : CommandLine::parse(argc, argv);
        if (cl.action == CommandLine::Action::Help) {
            std::cout << CommandLine::usage();
            return cl.exitCode();
        }
        if (cl.action == CommandLine::Action::Error) {
            // One line, like every error; --help shows the usage.
            platform::logError(cl.error);
            return cl.exitCode();
        }
        if (cl.action == CommandLine::Action::CheckMap) {
            // A level maker's tool: reads one map and reports, without data, window or sound.
            return MapChecker::run(cl.checkMap, std::cout, std::cerr);
        }
        // The data is found from the executable's own folder, wherever it is started from: beside
        // it in the build tree, in ../share/korvessa when installed.
        // Every shipped file is checked on other threads meanwhile. The game is made ready
        // alongside, and its first picture drawn (and in a window shown); it waits for the
        // verdict before it writes anything or draws a second frame (see Main). In a window the
        // music of the first screen is decoded on another thread after the first picture, and
        // starts when it is ready.
        std::vector<std::string> musicAhead;
        if (!cl.options.headless && !platform::inBrowser()) {
            const bool inLevel = cl.game.startLevel > 0 || !cl.game.mapFile.empty();
            musicAhead.emplace_back(inLevel ? AssetPaths::music__mp3 : AssetPaths::menu__mp3);
        }
        StartupCheck::start(musicAhead);
        if (platform::inBrowser()) {
            StartupCheck::settle();
        }

        if (platform::inBrowser()) {
            // The page goes on after main() returns, and the game with it: never deleted.
            Main* app = new Main(cl.options, cl.game);
            return app->run();
        }
        int code = 0;
        {
            Main app(cl.options, cl.game);
            code = app.run();
            // The game is over: its sound is silenced, not closed (see Audio), and its window
            // and renderer are left for the system to close with the process.
            platform::Audio::closeOnlyAtExit();
            platform::leaveSdlToExit();
        }
        StartupCheck::settle();  // a run that ended before its first frame
        return code;
    } catch (const std::exception& e) {
        return reportFailure(e.what());
    } catch (...) {
        return reportFailure("unexpected internal error");
    }
}
