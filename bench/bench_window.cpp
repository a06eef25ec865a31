// The game in a real window (on Xvfb): the CPU its main thread uses over ten seconds on the title
// menu and in level 1, against a bare SDL loop that draws one full-screen picture and sleeps with
// SDL_Delay, as a ratio. Rounds alternate the three so that a busy machine slows them alike.
// Prints a table; never fails. Usage: bench_window [ROUNDS] (default 2).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProcessRun.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    ProcessRun::VirtualDisplay display;
    if (display.display().empty()) {
        std::printf("bench_window: skipped, no Xvfb could be started\n");
        return 0;
    }
    const std::string game = KORVESSA_GAME;
    const std::string bare = KORVESSA_BARE_SDL;
    const std::string picture = std::string(KORVESSA_BUILD_DIR) + "/assets/images/menu.png";
    const std::vector<std::pair<std::string, std::string>> env = {{"DISPLAY", display.display()},
                                                                  {"SDL_AUDIODRIVER", "dummy"}};
    struct Subject {
        const char* name;
        std::vector<std::string> argv;
        std::vector<double> mainThread, process;
    } subjects[] = {
        {"bare SDL loop", {bare, "loop", picture, "10"}, {}, {}},
        {"title menu", {game, "--frames", "600"}, {}, {}},
        {"level 1", {game, "--level", "1", "--frames", "600"}, {}, {}},
    };
    for (int r = 0; r < rounds; ++r) {
        for (Subject& s : subjects) {
            const ProcessRun::Cost cost = ProcessRun::run(s.argv, env);
            if (!cost.ok) {
                std::printf("bench_window: %s ended with code %d\n", s.name, cost.exitCode);
                continue;
            }
            s.mainThread.push_back(cost.mainThreadSeconds);
            s.process.push_back(cost.cpuSeconds);
        }
    }
    std::printf("10 s in a window on Xvfb %s, median of %d rounds\n", display.display().c_str(),
                rounds);
    std::printf("%-16s %18s %18s %14s\n", "", "main thread CPU s", "process CPU s",
                "x bare (main)");
    const double base = ProcessRun::median(subjects[0].mainThread);
    for (const Subject& s : subjects) {
        const double main = ProcessRun::median(s.mainThread);
        std::printf("%-16s %18.3f %18.3f %14.2f\n", s.name, main, ProcessRun::median(s.process),
                    base > 0 ? main / base : 0.0);
    }
    return 0;
}
