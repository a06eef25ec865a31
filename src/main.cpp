/*
 * Turns the command line into one of two outcomes: usage text with the parser's exit code, or a
 * run of the game. For a run, the options and the asset root are in place before the startup check
 * and the game object. A standard exception becomes a logged line and exit code 1.
 */
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "CommandLine.h"
#include "GameOptions.h"
#include "Main.h"
#include "StartupCheck.h"
#include "flixel/system/FlxAssets.h"
#include "platform/Log.h"

namespace {

// The data sits beside the executable, wherever the player starts it from.
std::filesystem::path executableFolder(const char* argv0) {
    std::error_code ec;
    // The link names the running file itself, even when argv0 is a bare name found through PATH.
    // Otherwise argv0 is resolved against the current folder.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) {
        self = std::filesystem::absolute(argv0, ec);
    }
    return self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const CommandLine cl = CommandLine::parse(argc, argv);
        if (cl.action == CommandLine::Action::Help) {
            std::cout << CommandLine::usage();
            return cl.exitCode();
        }
        if (cl.action == CommandLine::Action::Error) {
            platform::logError(cl.error);
            std::cerr << CommandLine::usage();
            return cl.exitCode();
        }
        GameOptions::current = cl.game;
        flixel::FlxAssets::setRoot(executableFolder(argc > 0 ? argv[0] : "korvessa").string());
        StartupCheck::run();

        Main app(cl.options);
        return app.run();
    } catch (const std::exception& e) {
        // Asset errors already read "<file>: <reason>".
        platform::logError(e.what());
        return 1;
    }
}
