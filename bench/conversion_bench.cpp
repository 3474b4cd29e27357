// The cost of a whole conversion: the area count, the extraction and the
// reformatting of a generated listing, with the real progress panel drawn on
// the console model once per line read, as the program runs them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "conversion/listing_passes.h"
#include "conversion/reformat_pass.h"
#include "cycle/progress_panel.h"
#include "services/console.h"
#include "services/text_file.h"
#include "silent_platform.h"

namespace {

namespace fs = std::filesystem;

// A listing of the given number of lines: an area header every 50 lines, a
// junk line every 10, file records in between.
void writeListing(const fs::path& path, long lines)
{
    std::FILE* listing = std::fopen(path.c_str(), "wb");
    for (long line = 0; line < lines; ++line) {
        if (line % 50 == 0)
            std::fprintf(listing, "  File Area %ld : Utilities\r\n", line / 50);
        else if (line % 10 == 0)
            std::fprintf(listing, "----------------------------------------\r\n");
        else
            std::fprintf(listing, " FILE%04ld.ZIP   12345  01-02-94  A utility number %ld\r\n", line % 10000, line);
    }
    std::fclose(listing);
}

ListingType benchType()
{
    return {"Bench", 10, 2, 16, 9, "File Area"};
}

void BM_WholeConversion(benchmark::State& state)
{
    const long lines = state.range(0);
    std::string folder = (fs::temp_directory_path() / "zorlx-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        std::abort();
    const fs::path listing = fs::path(folder) / "FILES.LST";
    writeListing(listing, lines);

    SilentPlatform platform;
    Console console(platform);
    TextFile files;
    const ListingType type = benchType();
    for (auto _ : state) {
        CycleState cycle;
        cycle.enteredPath = listing.string();
        cycle.companionName = (fs::path(folder) / "FILES.TMP").string();
        ConversionCounters counters;
        ProgressPanel panel;
        const ScreenCall showShutdownScreen = [] { std::exit(0); };
        const ScreenCall progress = [&] { updateProgress(console, counters, cycle, panel, showShutdownScreen); };
        PassFiles pass{files.openForReading(cycle.enteredPath), files.openForWriting(cycle.companionName)};
        countAreas(type, counters, files, pass, cycle.enteredPath, progress);
        extractRecords(type, counters, files, pass, progress);
        reformatListing(type, counters, files, cycle, progress);
        benchmark::DoNotOptimize(counters.recordsRead);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    fs::remove_all(folder);
}
BENCHMARK(BM_WholeConversion)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
