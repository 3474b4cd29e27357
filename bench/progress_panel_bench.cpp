// The cost of one progress update, as the passes make it once per line read:
// the ratio and percentage, the shown counters, one key poll and the four
// rows redrawn on the console model.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "cycle/progress_panel.h"
#include "services/console/console.h"
#include "silent_platform.h"

namespace {

// Mid-way through the extraction pass of a listing with 8 areas: a bar is
// drawn and the record counter moves on by one per line.
void BM_UpdateProgress(benchmark::State& state)
{
    SilentPlatform platform;
    Console console(platform);
    ConversionCounters counters;
    counters.areasFound = 8;
    counters.progressTotal = 16;
    counters.areasDone = 3;
    CycleState cycle;
    cycle.startTime = 36000;
    ProgressPanel panel;
    const ScreenCall showShutdownScreen = [] { std::exit(0); };
    for (auto _ : state) {
        ++counters.recordsRead;
        updateProgress(console, counters, cycle, panel, showShutdownScreen);
        benchmark::DoNotOptimize(console.screen());
    }
}
BENCHMARK(BM_UpdateProgress);

} // namespace
