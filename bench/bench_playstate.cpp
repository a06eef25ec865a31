// One whole frame (update and draw, headless, software renderer) of the busiest level, with every
// guard chasing and the bow's full pool of 50 arrows in the air, against the 16.7 ms a frame may
// take at 60 per second. Reported: the median frame, the share of the budget it uses, and the
// frames per second such a headless run reaches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "PlayState.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/math/FlxRandom.h"
#include "velmoor/Arrow.h"
#include "velmoor/Bow.h"
#include "velmoor/Enemy.h"
#include "velmoor/Player.h"

namespace {

constexpr int ARROWS = 50;
// Level 3 has the most guards, doors, ladders and scenery of the three.
constexpr int BUSIEST_LEVEL = 3;

using velmoor::Arrow;

// Keeps the pool full of flying arrows: any that stuck or left the world is shot again, steeply
// up from above the start; none comes down further right than the moat, so no guard is hit and
// the crank is never turned.
int refill(PlayState& play, flixel::FlxRandom& rng) {
    auto* bow = dynamic_cast<velmoor::Bow*>(play.tobb->getArm());
    auto* arrows = play.tobb->getArrows();
    if (bow == nullptr || arrows == nullptr) {
        return 0;
    }
    while (arrows->length() < ARROWS) {
        arrows->add(flixel::FlxG::make<Arrow>(bow));
    }
    int flying = 0;
    for (Arrow* a : arrows->members) {
        if (a->exists && !a->dead) {
            ++flying;
            continue;
        }
        a->revive();
        a->fire(rng.floating(60, 260), rng.floating(200, 380), rng.floating(-10, 10),
                rng.floating(400, 600), 8);
        ++flying;
    }
    return flying;
}

int chaseAll(PlayState& play) {
    int chasing = 0;
    for (flixel::FlxBasic* b : play.characters->members) {
        if (auto* e = dynamic_cast<velmoor::Enemy*>(b)) {
            e->detected = true;
            ++chasing;
        }
    }
    return chasing;
}

void BM_BusyPlayFrame(benchmark::State& bench) {
    const auto started = BenchSupport::startHeadless(
        bench, [] { return std::make_unique<PlayState>(BUSIEST_LEVEL); });
    if (started == nullptr) {
        return;
    }
    flixel::FlxGame& game = *started;
    game.step();
    auto* play = dynamic_cast<PlayState*>(flixel::FlxG::state);
    if (play == nullptr) {
        bench.SkipWithError("level 3 did not start");
        return;
    }
    flixel::FlxRandom rng(7);
    const int guards = play->characters->length();
    // Past the first frames, where pictures are uploaded and sounds decoded.
    for (int i = 0; i < 30; ++i) {
        refill(*play, rng);
        chaseAll(*play);
        game.step();
        game.draw();
    }

    std::vector<double> frameMs;
    double flyingSum = 0;
    double chasingSum = 0;
    const auto runStart = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        flyingSum += refill(*play, rng);
        chasingSum += chaseAll(*play);
        const auto t0 = std::chrono::steady_clock::now();
        game.step();
        game.draw();
        const auto t1 = std::chrono::steady_clock::now();
        frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    const double runMs = BenchSupport::msSince(runStart);
    if (flixel::FlxG::state != play || play->tobb->dead || play->characters->length() != guards) {
        bench.SkipWithError(
            "the scene did not stay busy: a guard fell, the archer died or the "
            "state changed");
        return;
    }
    if (frameMs.empty()) {
        return;
    }
    BenchSupport::reportMedian(bench, frameMs);  // sorts frameMs
    const auto n = static_cast<double>(frameMs.size());
    bench.counters["p99_ms"] = frameMs[static_cast<size_t>(n * 0.99)];
    // Everything a headless run does per frame, the refilling included.
    bench.counters["headless_fps"] = 1000.0 * n / runMs;
    bench.counters["arrows_flying"] = flyingSum / n;
    bench.counters["guards_chasing"] = chasingSum / n;
    int moving = 0;
    for (flixel::FlxBasic* b : play->characters->members) {
        const auto* e = dynamic_cast<const velmoor::Enemy*>(b);
        moving += (e != nullptr && e->velocity.x != 0) ? 1 : 0;
    }
    bench.counters["guards_moving_at_end"] = moving;
}
BENCHMARK(BM_BusyPlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The same level left alone (guards waiting, no arrows), for comparison.
void BM_QuietPlayFrame(benchmark::State& bench) {
    const auto game = BenchSupport::startHeadless(
        bench, [] { return std::make_unique<PlayState>(BUSIEST_LEVEL); });
    if (game == nullptr) {
        return;
    }
    BenchSupport::warmUp(*game);
    std::vector<double> frameMs;
    for (auto _ : bench) {
        const auto t0 = std::chrono::steady_clock::now();
        game->step();
        game->draw();
        frameMs.push_back(BenchSupport::msSince(t0));
    }
    BenchSupport::reportMedian(bench, frameMs);
}
BENCHMARK(BM_QuietPlayFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
