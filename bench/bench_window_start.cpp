// A windowed start, one frame and quit on Xvfb (`korvessa --frames 1`, the sound on SDL's dummy
// driver) against a bare SDL program that opens a window with a renderer, loads one PNG, shows
// it once and quits: wall and CPU time of alternating runs, median and spread of the ratio of
// each pair. Prints a table; never fails. Usage: bench_window_start [RUNS] (default 15).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProcessRun.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    ProcessRun::VirtualDisplay display;
    if (display.display().empty()) {
        std::printf("bench_window_start: skipped, no Xvfb could be started\n");
        return 0;
    }
    const std::string picture = std::string(KORVESSA_BUILD_DIR) + "/assets/images/menu.png";
    const std::vector<std::pair<std::string, std::string>> env = {{"DISPLAY", display.display()},
                                                                  {"SDL_AUDIODRIVER", "dummy"}};
    struct Subject {
        const char* name;
        std::vector<std::string> argv;
        std::vector<double> wall, cpu;
    } subjects[] = {
        {"bare SDL", {KORVESSA_BARE_SDL, "window", picture}, {}, {}},
        {"title", {KORVESSA_GAME, "--frames", "1"}, {}, {}},
        {"level 1", {KORVESSA_GAME, "--level", "1", "--frames", "1"}, {}, {}},
    };
    // One run of each first, not counted: the driver's and the loader's files in the page cache.
    for (Subject& s : subjects) {
        ProcessRun::run(s.argv, env);
    }
    std::vector<double> ratios[3];
    for (int r = 0; r < runs; ++r) {
        double bareWall = 0;
        for (size_t i = 0; i < 3; ++i) {
            Subject& s = subjects[i];
            const ProcessRun::Cost cost = ProcessRun::run(s.argv, env);
            if (!cost.ok) {
                std::printf("bench_window_start: %s ended with code %d\n", s.name, cost.exitCode);
                continue;
            }
            s.wall.push_back(cost.wallSeconds * 1000);
            s.cpu.push_back(cost.cpuSeconds * 1000);
            if (i == 0) {
                bareWall = cost.wallSeconds;
            } else if (bareWall > 0) {
                ratios[i].push_back(cost.wallSeconds / bareWall);
            }
        }
    }
    std::printf("a windowed start, one frame and quit on Xvfb %s, %d runs each in turn\n",
                display.display().c_str(), runs);
    std::printf("%-10s %10s %10s %12s %18s\n", "", "wall ms", "CPU ms", "x bare wall",
                "range of the pairs");
    const double wall0 = ProcessRun::median(subjects[0].wall);
    for (size_t i = 0; i < 3; ++i) {
        const Subject& s = subjects[i];
        const double wall = ProcessRun::median(s.wall);
        std::vector<double> v = ratios[i];
        std::sort(v.begin(), v.end());
        if (i == 0 || v.empty()) {
            std::printf("%-10s %10.1f %10.1f %12.2f\n", s.name, wall, ProcessRun::median(s.cpu),
                        wall0 > 0 ? wall / wall0 : 0.0);
            continue;
        }
        std::printf("%-10s %10.1f %10.1f %12.2f %8.2f - %.2f\n", s.name, wall,
                    ProcessRun::median(s.cpu), ProcessRun::median(v), v.front(), v.back());
    }
    return 0;
}
