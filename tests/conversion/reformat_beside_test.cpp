// The passes with the extraction beside the area count and the reformatting
// beside the extraction against the passes one after the other: the same
// files, the same failure, and the progress told of every line with the same
// counters, up to a failure or a stop.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/listing_conversion.h"
#include "conversion/rich_passes.h"
#include "pass_rig.h"
#include "support/failure_code.h"

namespace {

using Counts = std::tuple<std::int64_t, std::int64_t, std::int64_t, float, std::int64_t>;

Counts countsOf(const ConversionCounters& counters)
{
    return {counters.recordsRead, counters.areasFound, counters.progressTotal, counters.areasDone,
            counters.recordsConverted};
}

// What a user meets: the failure, the counters at every line, the files left.
struct Outcome {
    std::optional<ErrorCode> failure;
    bool stopped = false;
    std::vector<Counts> seen;
    std::vector<std::string> entries;
    std::string converted;
};

// Something done to the run at the progress call of a line, on the caller's
// thread: a file taken away, a stop.
using Disturbance = std::function<void(PassRig&)>;

struct StopHere {};

const std::string earlierConverted = "an earlier converted listing\r\n";

Outcome convert(const std::string& listing, const ListingType& type, bool beside, const Disturbance& disturb)
{
    PassRig rig;
    rig.dir.write("FILES.LST", listing);
    rig.dir.write("FILES.BBS", earlierConverted);
    Outcome outcome;
    EveryFewLines progress(1, rig.counters, [&] {
        outcome.seen.push_back(countsOf(rig.counters));
        if (disturb)
            disturb(rig);
    });
    try {
        outcome.failure = failureOf([&] {
            ConversionFiles opened = openConversionFiles(rig.files, rig.listingName);
            if (beside) {
                runPasses(type, rig.counters, rig.files, opened, rig.listingName, progress);
                return;
            }
            if (type.layout) {
                countRichAreas(*type.layout, rig.counters, rig.files, opened.pass, rig.listingName, progress);
                extractRichRecords(*type.layout, rig.counters, rig.files, opened.pass, rig.listingName, progress);
            } else {
                if (type.markerLength != 0)
                    countAreas(type, rig.counters, rig.files, opened.pass, rig.listingName, progress);
                extractRecords(type, rig.counters, rig.files, opened.pass, progress);
            }
            reformatListing(type, rig.counters, rig.files, opened.names, progress);
        });
    } catch (const StopHere&) {
        outcome.stopped = true;
    }
    rig.files.closeAllFiles();
    outcome.entries = rig.dir.entries();
    outcome.converted = rig.dir.read("FILES.BBS");
    return outcome;
}

// Records and area headers over many read buffers, with special lines put in
// at some lines.
std::string listingOf(int lines, const std::vector<std::pair<int, std::string>>& special = {})
{
    std::string listing;
    auto next = special.begin();
    for (int line = 0; line < lines; ++line) {
        if (next != special.end() && next->first == line) {
            listing += (next++)->second + "\r\n";
            continue;
        }
        if (line % 40 == 0)
            listing += "File area " + std::to_string(line / 40) + ": Games\r\n";
        else if (line % 13 == 0)
            listing += "  a line to drop\r\n";
        else
            listing += "FILE" + std::to_string(line % 1000) + "  .ZIP " + std::string(line % 37, 'd') + "\r\n";
    }
    return listing;
}

// A type whose records come out longer than they go in: the description is
// the whole line.
ListingType growingType(ListingType type)
{
    type.descriptionColumn = 1;
    return type;
}

// A richer type for listingOf's listings: names as the first word, the area
// lines by their marker, the lines to drop as continuations of the record
// before.
ListingType richType()
{
    RichLayout layout;
    layout.continuation.indent = 2;
    layout.headers = {{HeaderForm::anywhere, "File area"}};
    ListingType type;
    type.layout = std::make_shared<const RichLayout>(layout);
    return type;
}

// A record whose converted form is over the longest line.
const std::string recordTooLongToConvert = "LONG    .ZIP " + std::string(32'767 - 13, 'x');
// A line over the longest line, which no pass can read.
const std::string lineTooLongToRead(40'000, 'y');

struct BesideCase {
    const char* name;
    std::string listing;
    ListingType type;
    Disturbance disturb;
};

void PrintTo(const BesideCase& c, std::ostream* out)
{
    *out << c.name;
}

class PassesBeside : public ::testing::TestWithParam<BesideCase> {};

TEST_P(PassesBeside, MeetWhatThePassesOneAfterTheOtherMeet)
{
    const BesideCase& c = GetParam();
    const Outcome sequential = convert(c.listing, c.type, false, c.disturb);
    const Outcome beside = convert(c.listing, c.type, true, c.disturb);
    EXPECT_EQ(beside.failure, sequential.failure);
    EXPECT_EQ(beside.stopped, sequential.stopped);
    EXPECT_EQ(beside.seen, sequential.seen);
    EXPECT_EQ(beside.entries, sequential.entries);
    EXPECT_EQ(beside.converted, sequential.converted);
}

const Disturbance removeIntermediateInExtraction = [](PassRig& rig) {
    if (rig.counters.recordsRead == 30'000 && rig.dir.exists("FILES.TMP"))
        std::filesystem::remove(rig.dir.path() / "FILES.TMP");
};

const Disturbance stopInReformatting = [](PassRig& rig) {
    if (rig.counters.recordsConverted == 1'000)
        throw StopHere{};
};

const Disturbance stopInExtraction = [](PassRig& rig) {
    if (rig.counters.recordsRead == 30'000)
        throw StopHere{};
};

// The count reads lines 1 to 20,000 of listingOf(20'000), the extraction
// 20,001 to 40,000.
const Disturbance stopInCount = [](PassRig& rig) {
    if (rig.counters.recordsRead == 5'000)
        throw StopHere{};
};

// Another program changes the listing at a line: its modification time, so
// that what is read stays the same and only the hold can tell.
Disturbance listingTouchedAt(std::int64_t line)
{
    return [line](PassRig& rig) {
        if (rig.counters.recordsRead == line) {
            const std::filesystem::path listing = rig.dir.path() / "FILES.LST";
            std::filesystem::last_write_time(listing, std::filesystem::last_write_time(listing) - std::chrono::hours(1));
        }
    };
}

const Disturbance listingRemovedInCount = [](PassRig& rig) {
    if (rig.counters.recordsRead == 5'000)
        std::filesystem::remove(rig.dir.path() / "FILES.LST");
};

// An area header too long for its block: only the extraction fails on it.
const std::string headerTooLongToExtract = "File area " + std::string(32'767 - 10, 'h');

INSTANTIATE_TEST_SUITE_P(
    Conversions, PassesBeside,
    ::testing::Values(
        BesideCase{"ManyBuffers", listingOf(20'000), standardType(), nullptr},
        BesideCase{"WithoutAreas", listingOf(20'000), typeWithoutAreas(), nullptr},
        BesideCase{"EmptyListing", "", standardType(), nullptr},
        BesideCase{"ReformattingFailsAfterTheExtraction", listingOf(20'000, {{9'000, recordTooLongToConvert}}),
                   growingType(standardType()), nullptr},
        BesideCase{"ExtractionFailureComesFirst",
                   listingOf(20'000, {{2'000, recordTooLongToConvert}, {15'000, lineTooLongToRead}}),
                   growingType(typeWithoutAreas()), nullptr},
        BesideCase{"IntermediateFileRemovedDuringTheExtraction", listingOf(20'000), standardType(),
                   removeIntermediateInExtraction},
        BesideCase{"StopInTheReformatting", listingOf(20'000), standardType(), stopInReformatting},
        BesideCase{"StopInTheExtraction", listingOf(20'000), standardType(), stopInExtraction},
        BesideCase{"RichType", listingOf(20'000), richType(), nullptr},
        BesideCase{"RichTypeStopInTheReformatting", listingOf(20'000), richType(), stopInReformatting},
        BesideCase{"RichTypeStopInTheExtraction", listingOf(20'000), richType(), stopInExtraction},
        BesideCase{"StopInTheCount", listingOf(20'000), standardType(), stopInCount},
        BesideCase{"RichTypeStopInTheCount", listingOf(20'000), richType(), stopInCount},
        BesideCase{"ListingChangedInTheCount", listingOf(20'000), standardType(), listingTouchedAt(5'000)},
        BesideCase{"RichTypeListingChangedInTheCount", listingOf(20'000), richType(), listingTouchedAt(5'000)},
        BesideCase{"ListingRemovedInTheCount", listingOf(20'000), standardType(), listingRemovedInCount},
        BesideCase{"ListingChangedInTheExtraction", listingOf(20'000), standardType(), listingTouchedAt(30'000)},
        BesideCase{"CountFailureComesBeforeAnEarlierExtractionFailure",
                   listingOf(20'000, {{1'000, headerTooLongToExtract}}), standardType(), listingTouchedAt(15'000)},
        BesideCase{"ExtractionFailsOnAHeader", listingOf(20'000, {{1'000, headerTooLongToExtract}}), standardType(),
                   nullptr}),
    [](const ::testing::TestParamInfo<BesideCase>& info) { return info.param.name; });

// A converted listing that cannot be opened is refused where the passes one
// after the other open it: after the extraction.
TEST(PassesBesideRefusal, AnUnreplaceableConvertedListingFailsAfterTheExtraction)
{
    PassRig rig;
    rig.dir.write("FILES.LST", listingOf(5'000));
    std::filesystem::create_directory(rig.dir.path() / "FILES.BBS");
    ConversionFiles opened = openConversionFiles(rig.files, rig.listingName);
    EXPECT_TRUE(failureOf(
        [&] { runPasses(standardType(), rig.counters, rig.files, opened, rig.listingName, rig.updateProgress); }));
    EXPECT_EQ(rig.counters.recordsRead, 10'000);
    EXPECT_EQ(rig.counters.recordsConverted, 0);
}

} // namespace
