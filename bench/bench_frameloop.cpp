// One whole frame (update and draw, headless) of each screen against the 16.7 ms a frame may
// take at 60 per second. The empty state is the loop's own floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "MenuState.h"
#include "PlayState.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/FlxState.h"
#include "flixel/system/FlxAssets.h"

namespace {

constexpr double kBudgetMs = 1000.0 / 60.0;

void runFrames(benchmark::State& bench, flixel::FlxStateFactory factory) {
    flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
    flixel::FlxGame game(640, 480, std::move(factory));
    flixel::FlxGameOptions options;
    options.headless = true;
    std::string error;
    if (!game.init(options, &error)) {
        bench.SkipWithError(error.c_str());
        return;
    }
    // Past the first frames, where pictures are uploaded and sounds decoded.
    for (int i = 0; i < 30; ++i) {
        game.step();
        game.draw();
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        game.step();
        game.draw();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double perFrame =
        bench.iterations() > 0 ? ms / static_cast<double>(bench.iterations()) : 0;
    bench.counters["ms_per_frame"] = perFrame;
    bench.counters["pct_of_budget"] = 100.0 * perFrame / kBudgetMs;
}

void BM_FrameEmptyState(benchmark::State& bench) {
    runFrames(bench, [] { return std::make_unique<flixel::FlxState>(); });
}
BENCHMARK(BM_FrameEmptyState)->Unit(benchmark::kMicrosecond);

void BM_FrameMenuState(benchmark::State& bench) {
    runFrames(bench, [] { return std::make_unique<MenuState>(); });
}
BENCHMARK(BM_FrameMenuState)->Unit(benchmark::kMicrosecond);

void BM_FramePlayState(benchmark::State& bench) {
    const int level = static_cast<int>(bench.range(0));
    runFrames(bench, [level] { return std::make_unique<PlayState>(level); });
}
BENCHMARK(BM_FramePlayState)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

// The update alone, for comparison with the frame above (drawing is the software renderer's).
void BM_StepOnlyPlayState(benchmark::State& bench) {
    flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
    flixel::FlxGame game(640, 480, [] { return std::make_unique<PlayState>(1); });
    flixel::FlxGameOptions options;
    options.headless = true;
    std::string error;
    if (!game.init(options, &error)) {
        bench.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : bench) {
        game.step();
    }
}
BENCHMARK(BM_StepOnlyPlayState)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
