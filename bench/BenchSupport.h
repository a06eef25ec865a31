#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flixel/FlxG.h"
#include "flixel/FlxGame.h"
#include "flixel/system/InputScript.h"
#include "game/run/InitState.h"

// What the frame benchmarks share: a headless game on the built data, the warm-up, and the
// figures against the time one frame may take.
namespace BenchSupport {

// 60 frames a second leave this many milliseconds for each.
constexpr double FRAME_BUDGET_MS = 1000.0 / 60.0;
// The busiest second of play: second 36 of level 3's winning run, updates 2101 to 2160 (the
// drawbridge falling, the camera shaking, a guard chasing in the ditch).
constexpr long long BUSIEST_SECOND = 36;
constexpr long long BUSIEST_SECOND_START = (BUSIEST_SECOND - 1) * 60;
constexpr long long BUSIEST_SECOND_END = BUSIEST_SECOND * 60;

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

// Counts the instructions this thread runs in user space between start() and stop() (Linux perf
// events). Far steadier than time on a shared machine; available() is false where the kernel
// does not allow it, and then every count is 0.
class InstructionCounter {
  public:
    InstructionCounter();
    ~InstructionCounter();
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;
    bool available() const { return fd_ >= 0; }
    void start();
    // Instructions since start().
    uint64_t stop();

  private:
    int fd_ = -1;
};

// The real game object (cursor, input poll, the level chosen as with --level; 0 = the title menu)
// started headless, replaying one of the recorded runs in tests/runs frame by frame, as
// `korvessa --headless --level L --seed S --input tests/runs/FILE` would ("" = no input).
class Replay {
  public:
    // An empty error() means it started. With `recordsFile`, the run keeps records there, as a
    // windowed game does.
    Replay(const std::string& runFile, int level, uint64_t seed = 1,
           const std::string& recordsFile = "");
    ~Replay();
    const std::string& error() const { return error_; }
    flixel::FlxGame& game() { return *game_; }
    // One update and the draw after it, as a headless run does them.
    void frame() {
        game_->step();
        game_->draw();
    }
    // Frames until update `update` has run and been drawn.
    void runTo(long update);

  private:
    std::optional<flixel::InputScript> script_;
    std::unique_ptr<InitState> game_;
    std::string error_;
};

}  // namespace BenchSupport
