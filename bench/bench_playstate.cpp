// Whole frames (update and draw, headless, software renderer) of real play against the 16.7 ms a
// frame may take at 60 per second: the busiest second of level 3's recorded winning run (the
// castle interior, guards chasing, arrows flying), that whole run as a multiple of real time, and
// two made-up scenes at the level's start (the bow's full pool of 50 arrows in the air, and the
// level left alone).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/math/FlxRandom.h"
#include "flixel/system/InputScript.h"
#include "game/entities/Arrow.h"
#include "game/entities/Bow.h"
#include "game/entities/Enemy.h"
#include "game/entities/Player.h"
#include "game/screens/PlayState.h"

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

using BenchSupport::BUSIEST_SECOND_END;
using BenchSupport::BUSIEST_SECOND_START;

// Each iteration replays the run up to the busiest second untimed, then times its 60 frames.
void BM_BusiestSecondOfPlay(benchmark::State& bench) {
    std::vector<double> frameMs;
    BenchSupport::InstructionCounter counter;
    double instructions = 0;
    double frames = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        BenchSupport::Replay run("level3_win.txt", 3);
        if (!run.error().empty()) {
            bench.SkipWithError(run.error().c_str());
            return;
        }
        run.runTo(BUSIEST_SECOND_START);
        bench.ResumeTiming();
        while (run.game().frame() < BUSIEST_SECOND_END) {
            const auto t0 = std::chrono::steady_clock::now();
            counter.start();
            run.frame();
            instructions += static_cast<double>(counter.stop());
            frameMs.push_back(BenchSupport::msSince(t0));
            frames += 1;
        }
        bench.PauseTiming();
        auto* play = dynamic_cast<PlayState*>(flixel::FlxG::state);
        if (play == nullptr) {
            bench.SkipWithError("the replay left level 3 before its busiest second");
            return;
        }
        int chasing = 0;
        for (flixel::FlxBasic* b : play->characters->members) {
            const auto* e = dynamic_cast<const velmoor::Enemy*>(b);
            chasing += (e != nullptr && e->detected) ? 1 : 0;
        }
        bench.counters["guards_chasing_at_end"] = chasing;
        bench.ResumeTiming();
    }
    if (frameMs.empty()) {
        return;
    }
    BenchSupport::reportMedian(bench, frameMs);  // sorts frameMs
    if (counter.available() && frames > 0) {
        bench.counters["Minstr_per_frame"] = instructions / frames / 1e6;
    }
    bench.counters["worst_ms"] = frameMs.back();
    bench.counters["worst_pct_of_budget"] = 100.0 * frameMs.back() / BenchSupport::FRAME_BUDGET_MS;
}
BENCHMARK(BM_BusiestSecondOfPlay)->Unit(benchmark::kMillisecond)->Iterations(5);

// The updates of level 3's winning run: the ones before its last event (the quit).
long winningRunUpdates() {
    std::string error;
    const auto script = flixel::InputScript::load(
        std::string(KORVESSA_SOURCE_DIR) + "/tests/runs/level3_win.txt", &error);
    return script ? static_cast<long>(script->lastFrame()) - 1 : 0;
}

// The whole winning run of level 3, start-up left out: simulated seconds per real second.
void BM_WinningRunOfLevel3(benchmark::State& bench) {
    double simulated = 0;
    double real = 0;
    BenchSupport::InstructionCounter counter;
    double instructions = 0;
    double counted = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        BenchSupport::Replay run("level3_win.txt", 3);
        if (!run.error().empty()) {
            bench.SkipWithError(run.error().c_str());
            return;
        }
        bench.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        // Up to the run's last event, the quit back at the title menu (the game stops there).
        const long frames = winningRunUpdates();
        if (frames <= 0) {
            bench.SkipWithError("level3_win.txt has no events");
            return;
        }
        counter.start();
        run.runTo(frames);
        instructions += static_cast<double>(counter.stop());
        real += BenchSupport::msSince(t0) / 1000.0;
        counted += static_cast<double>(frames);
        simulated += static_cast<double>(frames) / 60.0;
    }
    if (real > 0) {
        bench.counters["x_real_time"] = simulated / real;
    }
    if (counter.available() && counted > 0) {
        bench.counters["Minstr_per_frame"] = instructions / counted / 1e6;
    }
}
BENCHMARK(BM_WinningRunOfLevel3)->Unit(benchmark::kMillisecond)->Iterations(3);

// The arrows all fly near the start, where the camera begins: the guards stand off screen.
void BM_FullQuiverAtTheStart(benchmark::State& bench) {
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
BENCHMARK(BM_FullQuiverAtTheStart)->Unit(benchmark::kMicrosecond)->Iterations(2000);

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
