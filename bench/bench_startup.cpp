// Start-up to the first frame, `korvessa --headless --frames 1`, against a bare SDL program that
// inits video, makes a software renderer, loads one PNG and presents it: wall and CPU time, median
// of alternating runs, as a ratio. Prints a table; never fails. Usage: bench_startup [RUNS]
// (default 15).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProcessRun.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string picture = std::string(KORVESSA_BUILD_DIR) + "/assets/images/menu.png";
    const std::vector<std::pair<std::string, std::string>> env = {{"SDL_VIDEODRIVER", "dummy"},
                                                                  {"SDL_AUDIODRIVER", "dummy"}};
    struct Subject {
        const char* name;
        std::vector<std::string> argv;
        std::vector<double> wall, cpu;
    } subjects[] = {
        {"bare SDL", {KORVESSA_BARE_SDL, "startup", picture}, {}, {}},
        {"korvessa", {KORVESSA_GAME, "--headless", "--frames", "1"}, {}, {}},
    };
    for (int r = 0; r < runs; ++r) {
        for (Subject& s : subjects) {
            const ProcessRun::Cost cost = ProcessRun::run(s.argv, env);
            if (!cost.ok) {
                std::printf("bench_startup: %s ended with code %d\n", s.name, cost.exitCode);
                continue;
            }
            s.wall.push_back(cost.wallSeconds * 1000);
            s.cpu.push_back(cost.cpuSeconds * 1000);
        }
    }
    std::printf("start-up to the first frame, median of %d runs each\n", runs);
    std::printf("%-10s %10s %10s %12s %12s\n", "", "wall ms", "CPU ms", "x bare wall",
                "x bare CPU");
    const double wall0 = ProcessRun::median(subjects[0].wall);
    const double cpu0 = ProcessRun::median(subjects[0].cpu);
    for (const Subject& s : subjects) {
        const double wall = ProcessRun::median(s.wall);
        const double cpu = ProcessRun::median(s.cpu);
        std::printf("%-10s %10.1f %10.1f %12.2f %12.2f\n", s.name, wall, cpu,
                    wall0 > 0 ? wall / wall0 : 0.0, cpu0 > 0 ? cpu / cpu0 : 0.0);
    }
    return 0;
}
