// The busiest second of real play, once: level 3's recorded winning run replayed headless up to
// its busiest second (BenchSupport::BUSIEST_SECOND), then its 60 frames timed one by
// one. Prints the median and the worst frame against the 16.7 ms budget; never fails.
//
// Under callgrind it gives steady instruction counts for just those frames:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*busiestSecond*'
//            build/bench/bench_busiest_second
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"

namespace {

// Kept out of line so that a profiler can be told to count inside it alone.
[[gnu::noinline]] void busiestSecond(BenchSupport::Replay& run, std::vector<double>& frameMs) {
    while (run.game().frame() < BenchSupport::BUSIEST_SECOND_END) {
        const auto t0 = std::chrono::steady_clock::now();
        run.frame();
        frameMs.push_back(BenchSupport::msSince(t0));
    }
}

}  // namespace

int main() {
    BenchSupport::Replay run("level3_win.txt", 3);
    if (!run.error().empty()) {
        std::printf("bench_busiest_second: %s\n", run.error().c_str());
        return 0;
    }
    run.runTo(BenchSupport::BUSIEST_SECOND_START);
    std::vector<double> frameMs;
    busiestSecond(run, frameMs);
    if (frameMs.empty()) {
        return 0;
    }
    std::sort(frameMs.begin(), frameMs.end());
    const double median = frameMs[frameMs.size() / 2];
    const double worst = frameMs.back();
    std::printf(
        "level 3, second %lld of the winning run: %zu frames, median %.3f ms (%.1f %% of "
        "the budget), worst %.3f ms (%.1f %%)\n",
        BenchSupport::BUSIEST_SECOND, frameMs.size(), median,
        100 * median / BenchSupport::FRAME_BUDGET_MS, worst,
        100 * worst / BenchSupport::FRAME_BUDGET_MS);
    return 0;
}
