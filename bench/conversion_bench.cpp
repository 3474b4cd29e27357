// The per-line path of a conversion: the area count, the extraction and the
// reformatting of a generated standard listing (type 1 of examples/ZORLX.CFG),
// each pass on its own and the three together, with the real progress panel
// drawn on the console model when an update is due, as the program runs them.
// The listing is written once and read once beforehand, so that it sits in the
// page cache. The counter per_line_read is the time per line read (listing and
// intermediate-file lines alike).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include <stdlib.h>

#include "conversion/listing_conversion.h"
#include "conversion/reformat_pass.h"
#include "cycle/progress_panel.h"
#include "listing_generator.h"
#include "services/console/console.h"
#include "services/files/text_file.h"
#include "silent_platform.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t listingBytes = 20'000'000;
constexpr std::uint64_t listingSeed = 1;

// The generated listing in a folder of its own, removed at exit.
class CachedListing {
public:
    CachedListing()
    {
        std::string pattern = (fs::temp_directory_path() / "zorlx-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder_ = pattern;
        std::FILE* out = std::fopen(path().c_str(), "wb");
        if (out == nullptr || !writeListing(out, ListingLayout::standard, listingBytes, listingSeed) ||
            std::fclose(out) != 0)
            std::abort();
        std::ifstream in(path(), std::ios::binary);
        std::string block(1 << 20, '\0');
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }
    ~CachedListing() { fs::remove_all(folder_); }

    fs::path path() const { return folder_ / "FILES.LST"; }

private:
    fs::path folder_;
};

const CachedListing& cachedListing()
{
    static const CachedListing listing;
    return listing;
}

// Everything the passes work on, as the main cycle holds it once the type is
// chosen: the listing open as the pass input, the intermediate file created.
class Conversion {
public:
    Conversion()
    {
        cycle_.enteredPath = cachedListing().path().string();
        opened_ = openConversionFiles(files_, cycle_.enteredPath);
    }

    void countAreas() { ::countAreas(type_, counters_, files_, opened_.pass, cycle_.enteredPath, progress_); }
    void extractRecords() { ::extractRecords(type_, counters_, files_, opened_.pass, progress_); }
    void reformatListing() { ::reformatListing(type_, counters_, files_, opened_.names, progress_); }

    // Close the files the area count leaves open.
    void closePassFiles()
    {
        files_.closeFile(opened_.pass.input);
        files_.closeFile(opened_.pass.output);
    }

    // Delete the intermediate file when the reformatting pass is left out.
    void discardIntermediate() { files_.deleteFile(opened_.names.intermediate); }

    std::int64_t linesRead() const { return counters_.recordsRead; }

private:
    SilentPlatform platform_;
    Console console_{platform_};
    TextFile files_;
    const ListingType type_{"Standard listing", 10, 2, 34, 9, "File Area"};
    CycleState cycle_;
    ConversionCounters counters_;
    ProgressPanel progress_{console_, counters_, cycle_, [] { std::exit(0); }};
    ConversionFiles opened_;
};

void reportLines(benchmark::State& state, std::int64_t lines)
{
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["per_line_read"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

using Step = void (Conversion::*)();
using Steps = std::initializer_list<Step>;

void run(Conversion& conversion, Steps steps)
{
    for (Step step : steps)
        (conversion.*step)();
}

// Time the timed steps of a fresh conversion; the steps before and after
// them run untimed. Reports the lines the timed steps read.
void timeSteps(benchmark::State& state, Steps before, Steps timed, Steps after)
{
    std::int64_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto conversion = std::make_unique<Conversion>();
        run(*conversion, before);
        const std::int64_t linesBefore = conversion->linesRead();
        state.ResumeTiming();
        run(*conversion, timed);
        state.PauseTiming();
        lines = conversion->linesRead() - linesBefore;
        run(*conversion, after);
        conversion.reset();
        state.ResumeTiming();
    }
    reportLines(state, lines);
}

void BM_AreaCount(benchmark::State& state)
{
    timeSteps(state, {}, {&Conversion::countAreas}, {&Conversion::closePassFiles, &Conversion::discardIntermediate});
}

void BM_Extraction(benchmark::State& state)
{
    timeSteps(state, {&Conversion::countAreas}, {&Conversion::extractRecords}, {&Conversion::discardIntermediate});
}

void BM_Reformatting(benchmark::State& state)
{
    timeSteps(state, {&Conversion::countAreas, &Conversion::extractRecords}, {&Conversion::reformatListing}, {});
}

void BM_WholeConversion(benchmark::State& state)
{
    timeSteps(state, {}, {&Conversion::countAreas, &Conversion::extractRecords, &Conversion::reformatListing}, {});
}

BENCHMARK(BM_AreaCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extraction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reformatting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeConversion)->Unit(benchmark::kMillisecond);

} // namespace
