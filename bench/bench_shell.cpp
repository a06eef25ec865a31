// Costs of the run tooling: one trace line, and reading a long input script.
#include <benchmark/benchmark.h>

#include <string>

#include "flixel/FlxG.h"
#include "flixel/input/FlxMouse.h"
#include "flixel/system/FlxTrace.h"
#include "flixel/system/InputScript.h"

namespace {

void BM_TraceLine(benchmark::State& state) {
    flixel::FlxG::mouse.x = 123.5;
    flixel::FlxG::mouse.y = 45.25;
    long frame = 0;
    for (auto _ : state) {
        // The frame number is incremented before each call, so lines start at frame 1 and the text
        // changes every pass.
        benchmark::DoNotOptimize(flixel::FlxTrace::frameLine(++frame));
    }
}
BENCHMARK(BM_TraceLine);

// A recording of about three minutes of busy play: six events per update.
std::string longScript(int frames) {
    std::string text = "# generated\n";
    // Every value is derived from f, so the text is the same on every run. Frame 650 gives "650
    // mouse move 10.5 170" (650 % 640 and 650 % 480) and an axis value of 0.650. The axis digits
    // follow "0.", which keeps the value at or above 0 and below 1.
    for (int f = 1; f <= frames; ++f) {
        const std::string n = std::to_string(f);
        text +=
            n + " mouse move " + std::to_string(f % 640) + ".5 " + std::to_string(f % 480) + "\n";
        text += n + " key down D\n" + n + " key up D\n";
        text += n + " pad axis RIGHT_X 0." + std::to_string(f % 1000) + "\n";
        text += n + " pad down A\n" + n + " pad up A\n";
    }
    return text;
}

void BM_ParseScript(benchmark::State& state) {
    // Built once, outside the timed loop, so only parsing is measured.
    const std::string text = longScript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        auto script = flixel::InputScript::parse(text, "bench.txt", &error);
        benchmark::DoNotOptimize(script);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    // 10800 frames give 64800 event lines; the leading "# generated" line is not counted.
    state.counters["lines"] = static_cast<double>(state.range(0) * 6);
}
BENCHMARK(BM_ParseScript)->Arg(10800)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
