// The cost of redrawing the four rows of the progress panel on the console
// model, as the passes do once per line read.
#include <benchmark/benchmark.h>

#include "services/console/console.h"
#include "silent_platform.h"

namespace {

void redrawPanel(Console& console)
{
    console.placeCursor(1, 1);
    console.writeText("Compiling...         ", LineEnd::follows);
    const char* pieces[] = {"Reading record #", "1230", " * ", "Found ", "8", " file areas", " * ", "Record #", "0"};
    const int colours[] = {15, 14, 13, 15, 14, 15, 13, 15, 14};
    for (int piece = 0; piece < 9; ++piece) {
        console.setColour(colours[piece]);
        console.writeText(pieces[piece]);
    }
    console.setColour(15);
    console.writeText(" finished.", LineEnd::follows);
    console.writeText("Elapsed Time:");
    console.writeText(" 12 ");
    console.writeText("seconds.", LineEnd::follows);
    console.setColour(4);
    console.writeText("0%");
    console.setColour(11);
    console.writeText("[");
    console.setColour(8);
    console.writeText(Text(9, '\xB2'));
    console.placeCursor(std::nullopt, 54);
    console.setColour(11);
    console.writeText("]");
    console.setColour(4);
    console.writeText("18%", LineEnd::follows);
    console.setColour(15);
}

void BM_PanelRedraw(benchmark::State& state)
{
    SilentPlatform platform;
    Console console(platform);
    for (auto _ : state) {
        redrawPanel(console);
        benchmark::DoNotOptimize(console.screen());
    }
}
BENCHMARK(BM_PanelRedraw);

} // namespace
