#include "BenchSupport.h"

#include <algorithm>
#include <string>

#include "GameOptions.h"
#include "flixel/system/FlxAssets.h"
#include "velmoor/Controls.h"

namespace BenchSupport {

std::unique_ptr<flixel::FlxGame> startHeadless(benchmark::State& bench,
                                               flixel::FlxStateFactory firstState) {
    flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
    auto game = std::make_unique<flixel::FlxGame>(640, 480, std::move(firstState));
    flixel::FlxGameOptions options;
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
    bench.counters["median_pct_of_budget"] = 100.0 * median / kFrameBudgetMs;
    return median;
}

Replay::Replay(const std::string& runFile, int level, uint64_t seed) {
    flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
    if (!runFile.empty()) {
        const std::string path = std::string(KORVESSA_SOURCE_DIR) + "/tests/runs/" + runFile;
        script_ = flixel::InputScript::load(path, &error_);
        if (!script_) {
            return;
        }
    }
    // What one run leaves in the input layer would otherwise steer the next.
    velmoor::Controls::usingGamepad = false;
    velmoor::Controls::aimAngle.reset();
    velmoor::Controls::stickAngle = 0;
    velmoor::Controls::lastAimLength = 0;
    velmoor::Controls::aimHeldFor = 0;
    GameOptions::current = GameOptions{};
    GameOptions::current.startLevel = level;
    game_ = std::make_unique<InitState>();
    if (script_) {
        game_->eventSource = [this](long frame, std::vector<flixel::FlxInputEvent>& events) {
            script_->eventsFor(frame, events);
        };
    }
    flixel::FlxGameOptions options;
    options.headless = true;
    options.seed = seed;
    if (!game_->init(options, &error_) && error_.empty()) {
        error_ = "the game did not start";
    }
}

Replay::~Replay() {
    game_.reset();
    GameOptions::current = GameOptions{};
}

void Replay::runTo(long update) {
    while (game_->frame() < update) {
        frame();
    }
}

}  // namespace BenchSupport
