#include "BenchSupport.h"

#include <algorithm>
#include <string>

#include "InitState.h"
#include "flixel/system/FlxAssets.h"

namespace BenchSupport {

std::unique_ptr<flixel::FlxGame> startHeadless(benchmark::State& bench,
                                               flixel::FlxStateFactory firstState) {
    flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
    auto game = std::make_unique<flixel::FlxGame>(640, 480, std::move(firstState));
    flixel::FlxGameOptions options;
    options.app = InitState::appInfo();
    options.headless = true;
    std::string error;
    if (!game->init(options, &error)) {
        bench.SkipWithError(error.c_str());
        return nullptr;
    }
    return game;
}

void warmUp(flixel::FlxGame& game, int frames) {
    for (int i = 0; i < frames; ++i) {
        game.step();
        game.draw();
    }
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double reportMedian(benchmark::State& bench, std::vector<double>& frameMs) {
    if (frameMs.empty()) {
        return 0;
    }
    std::sort(frameMs.begin(), frameMs.end());
    const double median = frameMs[frameMs.size() / 2];
    bench.counters["median_ms"] = median;
    bench.counters["median_pct_of_budget"] = 100.0 * median / FRAME_BUDGET_MS;
    return median;
}

}  // namespace BenchSupport
