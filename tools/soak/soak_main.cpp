#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "InitState.h"
#include "SoakRun.h"
#include "StartupCheck.h"
#include "platform/AppInfo.h"

// korvessa_soak [--frames N] [--seed N] [--draw-every N] [--max-growth-mb X]
// Plays the game headless under a seeded random player and prints what happened. Exit code 1
// when a check fails (objects of a finished state still alive, memory growing past the limit).
int main(int argc, char** argv) {
    platform::setAppInfo(InitState::appInfo());
    long frames = 50000;
    uint64_t seed = 1;
    int drawEvery = 1;
    double maxGrowthMb = -1;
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
        } else {
            std::cerr << "korvessa_soak: error: unknown option '" << arg << "'\n"
                      << "usage: korvessa_soak [--frames N] [--seed N] [--draw-every N] "
                         "[--max-growth-mb X]\n";
            return 2;
        }
    }
    if (frames < 1) {
        std::cerr << "korvessa_soak: error: --frames needs a number of at least 1\n";
        return 2;
    }
    try {
        StartupCheck::run();
        SoakRun soak(seed, drawEvery);
        std::string error;
        const bool ok = soak.run(frames, &error);
        std::cout << "seed " << seed << "\n" << soak.report();
        if (!ok) {
            std::cerr << "korvessa_soak: error: " << error << "\n";
            return 1;
        }
        const SoakRun::Figures& f = soak.figures();
        const double growthMb = (f.rssEndKb - f.rssAfterWarmupKb) / 1024.0;
        if (maxGrowthMb >= 0 && frames > SoakRun::WARMUP_FRAMES && growthMb > maxGrowthMb) {
            std::cerr << "korvessa_soak: error: resident memory grew " << growthMb
                      << " MB after warm-up, more than " << maxGrowthMb << " MB\n";
            return 1;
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
