/*
 * Gets games running without a window and turns what they cost into figures. A benchmark starts a
 * bare game on a state of its choice, or a Replay that feeds a recorded run into the full game,
 * then steps and draws it past the first frames before measuring. Times are set against the frame
 * budget; instruction counts come from a kernel counter held as a file descriptor.
 */
#include "BenchSupport.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "flixel/system/FlxAssets.h"
#include "game/run/GameOptions.h"
#include "game/run/InitState.h"
#include "game/run/Records.h"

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
    // With an even count this is the upper of the two middle values: 1, 2, 3, 4 ms gives 3.
    const double median = frameMs[frameMs.size() / 2];
    bench.counters["median_ms"] = median;
    bench.counters["median_pct_of_budget"] = 100.0 * median / FRAME_BUDGET_MS;
    return median;
}

InstructionCounter::InstructionCounter() {
    perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    // Opened stopped, so nothing counts until start() enables it.
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    // Pid 0 with cpu -1 follows the calling thread on whichever CPU it runs. A refusal returns -1,
    // which turns start() into a no-op and stop() into 0.
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

InstructionCounter::~InstructionCounter() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void InstructionCounter::start() {
    if (fd_ >= 0) {
        // Disabling keeps the old total, so without this reset a second interval would include the
        // first.
        ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
}

uint64_t InstructionCounter::stop() {
    if (fd_ < 0) {
        return 0;
    }
    ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    uint64_t count = 0;
    if (read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) {
        return 0;
    }
    return count;
}

Replay::Replay(const std::string& runFile, int level, uint64_t seed,
               const std::string& recordsFile) {
    flixel::FlxAssets::setRoot(KORVESSA_BUILD_DIR);
    if (!runFile.empty()) {
        const std::string path = std::string(KORVESSA_SOURCE_DIR) + "/tests/runs/" + runFile;
        script_ = flixel::InputScript::load(path, &error_);
        if (!script_) {
            // game_ is still null here, so callers must check error() before using game(), frame()
            // or runTo().
            return;
        }
    }
    // Each replay is a game of its own: its run begins fresh with it.
    GameOptions start;
    start.startLevel = level;
    game_ = std::make_unique<InitState>(start);
    // (as the program does, before the first state, which may be a level with a ghost)
    Records::open(recordsFile);
    if (script_) {
        game_->eventSource = [this](long frame, std::vector<flixel::FlxInputEvent>& events) {
            script_->eventsFor(frame, events);
        };
    }
    flixel::FlxGameOptions options;
    options.app = InitState::appInfo();
    options.headless = true;
    options.seed = seed;
    // An empty error() means success, so a failed init that gives no reason still needs some text.
    if (!game_->init(options, &error_) && error_.empty()) {
        error_ = "the game did not start";
    }
}

Replay::~Replay() {
    // The event source reads script_ through this, so the game goes while the script still exists.
    game_.reset();
}

void Replay::runTo(long update) {
    // Does nothing if that update is already reached; runTo(2100) leaves 2101 as the next to run.
    while (game_->frame() < update) {
        frame();
    }
}

}  // namespace BenchSupport
