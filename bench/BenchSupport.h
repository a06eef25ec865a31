#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"

// What the frame benchmarks share: a headless game on the built data, the warm-up, and the
// figures against the time one frame may take.
namespace BenchSupport {

// 60 frames a second leave this many milliseconds for each.
constexpr double FRAME_BUDGET_MS = 1000.0 / 60.0;

// A 640x480 game started headless on the built data with `firstState`, or nullptr with the
// benchmark skipped and the reason given when it cannot start.
std::unique_ptr<flixel::FlxGame> startHeadless(benchmark::State& bench,
                                               flixel::FlxStateFactory firstState);

// Steps and draws `frames` frames, to get past the first ones, where pictures are uploaded and
// sounds decoded.
void warmUp(flixel::FlxGame& game, int frames = 30);

// Milliseconds from `start` to now.
double msSince(std::chrono::steady_clock::time_point start);

// Sorts the frame times and reports the median as "median_ms" and "median_pct_of_budget";
// returns the median (0 when there are none, and nothing reported).
double reportMedian(benchmark::State& bench, std::vector<double>& frameMs);

}  // namespace BenchSupport
