// The cost of one full progress update, as the panel makes it when one is
// due: the ratio and percentage, the shown counters, one key poll and the four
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
    ProgressPanel panel(console, counters, cycle, [] { std::exit(0); });
    for (auto _ : state) {
        ++counters.recordsRead;
        panel.update();
        benchmark::DoNotOptimize(console.screen());
    }
}
BENCHMARK(BM_UpdateProgress);

} // namespace
