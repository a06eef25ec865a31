#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "ReplayShrinker.h"
#include "SoakRun.h"
#include "flixel/system/FlxAssets.h"
#include "game/run/InitState.h"
#include "game/run/StartupCheck.h"
#include "platform/AppInfo.h"
#include "platform/FileWrite.h"

// korvessa_soak [--frames N] [--seed N] [--draw-every N] [--max-growth-mb X] [--routes DIR]
//               [--replay FILE] [--every-level] [--no-shrink]
// Plays the game headless under a seeded random player and the referee, and prints what
// happened. Exit code 1 when a check fails (a referee fault, whose replay script is written to
// FILE and then cut to the shortest prefix that still fails, unless --no-shrink; objects of a
// finished state still alive; memory growing past the limit; with --every-level, a level or a
// drawbridge that was never played).
int main(int argc, char** argv) {
    platform::setAppInfo(InitState::appInfo());
    platform::reportFileSizeLimitAsError();
    long frames = 50000;
    uint64_t seed = 1;
    int drawEvery = 1;
    double maxGrowthMb = -1;
    std::string routes = KORVESSA_ROUTES_DIR;
    std::string replay = "soak-replay.txt";
    bool everyLevel = false;
    bool shrink = true;
    std::string map;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--draw-every" && hasValue) {
            drawEvery = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else if (arg == "--max-growth-mb" && hasValue) {
            maxGrowthMb = std::strtod(argv[++i], nullptr);
        } else if (arg == "--routes" && hasValue) {
            routes = argv[++i];
        } else if (arg == "--replay" && hasValue) {
            replay = argv[++i];
        } else if (arg == "--map" && hasValue) {
            map = flixel::FlxAssets::playerPath(argv[++i]);
        } else if (arg == "--every-level") {
            everyLevel = true;
        } else if (arg == "--no-shrink") {
            shrink = false;
        } else {
            std::cerr << "korvessa_soak: error: unknown option '" << arg << "'\n"
                      << "usage: korvessa_soak [--frames N] [--seed N] [--draw-every N] "
                         "[--max-growth-mb X] [--routes DIR] [--replay FILE] [--every-level]\n"
                         "                     [--map FILE.tmx] [--no-shrink]\n";
            return 2;
        }
    }
    if (frames < 1) {
        std::cerr << "korvessa_soak: error: --frames needs a number of at least 1\n";
        return 2;
    }
    try {
        StartupCheck::run();
        SoakRun soak(seed, routes, replay, drawEvery, map);
        std::string error;
        const bool ok = soak.run(frames, &error);
        std::cout << "seed " << seed << "\n" << soak.report();
        if (!ok) {
            std::cerr << "korvessa_soak: error: " << error << "\n";
            if (soak.refereeFault() && shrink) {
                // The game beside this program replays the cut candidates.
                const std::string game =
                    (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "korvessa")
                        .string();
                const auto& [update, rule] = *soak.refereeFault();
                long kept = 0;
                long total = 0;
                std::string why;
                if (ReplayShrinker(game, seed, rule, update, map)
                        .shrink(replay, &kept, &total, &why)) {
                    std::cerr << "korvessa_soak: " << replay << ": cut to " << kept << " of "
                              << total << " events, which still fail\n";
                } else {
                    std::cerr << "korvessa_soak: " << why << "\n";
                }
            }
            return 1;
        }
        const SoakRun::Figures& f = soak.figures();
        const double growthMb = f.growthMb();
        if (maxGrowthMb >= 0 && frames > SoakRun::WARMUP_FRAMES && growthMb > maxGrowthMb) {
            std::cerr << "korvessa_soak: error: resident memory grew " << growthMb
                      << " MB after warm-up, more than " << maxGrowthMb << " MB\n";
            return 1;
        }
        if (everyLevel && !map.empty()) {
            // A map of one's own is played to test its drawbridge: it must have come down on the
            // archer and with arrows in its face.
            if (f.landingsOnArcher == 0 || f.landingsWithArrows == 0) {
                std::cerr << "korvessa_soak: error: the drawbridge of " << map
                          << " never landed on the archer and with arrows in its face ("
                          << f.landingsOnArcher << " and " << f.landingsWithArrows << " times)\n";
                return 1;
            }
        } else if (everyLevel) {
            if (f.landingsWithArrows == 0) {
                std::cerr << "korvessa_soak: error: no drawbridge came down with arrows in its "
                             "face\n";
                return 1;
            }
            for (int level = 1; level <= Monkey::LEVELS; ++level) {
                if (f.levelCounts.count(level) == 0) {
                    std::cerr << "korvessa_soak: error: level " << level << " was never played\n";
                    return 1;
                }
            }
            for (int level : {2, 3}) {
                if (f.bridgesLowered.count(level) == 0) {
                    std::cerr << "korvessa_soak: error: the drawbridge of level " << level
                              << " was never lowered\n";
                    return 1;
                }
            }
        }
        if (f.liveChecks == 0) {
            std::cerr << "korvessa_soak: error: no screen was entered twice, so nothing "
                         "was checked\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "korvessa_soak: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
