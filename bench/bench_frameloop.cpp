// One whole frame (update and draw, headless) of each screen against the 16.7 ms a frame may
// take at 60 per second. The empty state is the loop's own floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "BenchSupport.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/FlxState.h"
#include "game/screens/MenuState.h"
#include "game/screens/PlayState.h"

namespace {

using BenchSupport::FRAME_BUDGET_MS;

void runFrames(benchmark::State& bench, flixel::FlxStateFactory factory) {
    const auto game = BenchSupport::startHeadless(bench, std::move(factory));
    if (game == nullptr) {
        return;
    }
    BenchSupport::warmUp(*game);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        game->step();
        game->draw();
    }
    const double ms = BenchSupport::msSince(start);
    const double perFrame =
        bench.iterations() > 0 ? ms / static_cast<double>(bench.iterations()) : 0;
    bench.counters["ms_per_frame"] = perFrame;
    bench.counters["pct_of_budget"] = 100.0 * perFrame / FRAME_BUDGET_MS;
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
    const auto game =
        BenchSupport::startHeadless(bench, [] { return std::make_unique<PlayState>(1); });
    if (game == nullptr) {
        return;
    }
    for (auto _ : bench) {
        game->step();
    }
}
BENCHMARK(BM_StepOnlyPlayState)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
