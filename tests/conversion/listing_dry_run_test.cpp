#include "conversion/listing_dry_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "conversion/listing_conversion.h"
#include "support/every_few_lines.h"
#include "support/file_lines.h"
#include "support/temp_dir.h"

namespace {

ListingType standardType()
{
    return {"Standard", 10, 2, 34, 9, "File Area"};
}

const std::string listing = crlfLines({
    "  File Area  1 : Utilities",
    " README  .TXT    1234  01-02-93  Read this first",
    "",
    " CHESS12 .EXE   99999  05-05-93     chess with book  ",
});

TEST(ListingDryRunTest, TellsWhatEachLineBecomesAndWritesNothing)
{
    TempDir dir;
    dir.write("FILES.LST", listing);
    TextFile files;
    const ListingDryRun run = dryRunListing(files, "files.lst", standardType(), 1);
    EXPECT_FALSE(run.failure);
    EXPECT_EQ(run.lines, 4);
    EXPECT_EQ(run.lineFeeds, 0);
    EXPECT_EQ(run.counts, (std::array<std::int64_t, dryRunKindCount>{2, 1, 1, 0}));
    const auto& records = run.examples[static_cast<std::size_t>(LineKind::fileRecord)];
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].number, 2);
    EXPECT_EQ(records[0].becomes, "README.TXT Read this first");
    EXPECT_EQ(run.examples[static_cast<std::size_t>(LineKind::areaHeader)][0].number, 1);
    EXPECT_EQ(run.examples[static_cast<std::size_t>(LineKind::dropped)][0].number, 3);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST(ListingDryRunTest, CountsLineFeedsThatEndNoLineAndTheLinesTheyWouldEnd)
{
    struct Case {
        std::string bytes;
        std::int64_t lines, linesWithLineFeeds, lineFeeds, linesIfLineFeedsEnded;
    };
    const Case cases[] = {
        {"one\ntwo\nthree\n", 1, 1, 3, 3},
        {"one\ntwo\n", 1, 1, 2, 2},      // the last LF ends the last line
        {"one\ntwo", 1, 1, 1, 2},         // the text after the last LF is a line of its own
        {"one\r\ntwo\nthree\r\n", 2, 1, 1, 3},
        {"one\r\n", 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("FILES.LST", c.bytes);
        TextFile files;
        const ListingDryRun run = dryRunListing(files, "FILES.LST", standardType(), 5);
        EXPECT_EQ(run.lines, c.lines) << c.bytes;
        EXPECT_EQ(run.linesWithLineFeeds, c.linesWithLineFeeds) << c.bytes;
        EXPECT_EQ(run.lineFeeds, c.lineFeeds) << c.bytes;
        EXPECT_EQ(run.linesIfLineFeedsEnded(), c.linesIfLineFeedsEnded) << c.bytes;
    }
}

TEST(ListingDryRunTest, StopsWhereTheConversionWouldFail)
{
    struct Case {
        const char* description;
        const char* name;
        ListingType type;
        std::string bytes;
        ErrorCode code;
        std::int64_t line;
        bool whileReading;
    };
    const Case cases[] = {
        {"a dot column of 1", "FILES.LST", {"Low", 1, 2, 34, 0, ""}, listing, ErrorCode::illegalFunctionCall, 1, false},
        {"a name column of 0",
         "FILES.LST",
         {"Low", 10, 0, 34, 0, ""},
         listing,
         ErrorCode::illegalFunctionCall,
         2,
         false},
        {"a line over 32,767 bytes", "FILES.LST", standardType(), listing + std::string(40'000, 'x'),
         ErrorCode::illegalFunctionCall, 5, true},
        {"an area header that the area flag makes too long", "FILES.LST", standardType(),
         crlfLines({"File Area" + std::string(32'758, 'x')}), ErrorCode::illegalFunctionCall, 1, false},
        {"a listing named like the converted listing", "FILES.BBS", standardType(), listing,
         ErrorCode::fileAlreadyExists, 0, false},
        {"a listing named like the intermediate file", "FILES.TMP", standardType(), listing, ErrorCode::fileAlreadyOpen,
         0, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write(c.name, c.bytes);
        TextFile files;
        const ListingDryRun run = dryRunListing(files, c.name, c.type, 5);
        ASSERT_TRUE(run.failure) << c.description;
        EXPECT_EQ(run.failure->code, c.code) << c.description;
        EXPECT_EQ(run.failure->line, c.line) << c.description;
        EXPECT_EQ(run.failure->whileReading, c.whileReading) << c.description;
    }
}

TEST(ListingDryRunTest, AListingTheConversionRefusesIsStillReadAndToldLineByLine)
{
    struct Case {
        const char* name;
        ErrorCode code;
        FailureReason reason;
    };
    const Case cases[] = {
        {"DIR89", ErrorCode::illegalFunctionCall, FailureReason::noExtension},
        {"FILES.BBS", ErrorCode::fileAlreadyExists, FailureReason::listingIsConverted},
        {"FILES.TMP", ErrorCode::fileAlreadyOpen, FailureReason::listingIsIntermediate},
    };
    TextFile files;
    TempDir dir;
    dir.write("FILES.LST", listing);
    const ListingDryRun converted = dryRunListing(files, "FILES.LST", standardType(), 5);
    for (const Case& c : cases) {
        dir.write(c.name, listing);
        const ListingDryRun run = dryRunListing(files, c.name, standardType(), 5);
        ASSERT_TRUE(run.failure) << c.name;
        EXPECT_EQ(run.failure->code, c.code) << c.name;
        EXPECT_EQ(run.failure->reason, c.reason) << c.name;
        EXPECT_EQ(run.failure->line, 0) << c.name;
        EXPECT_EQ(run.lines, converted.lines) << c.name;
        EXPECT_EQ(run.counts, converted.counts) << c.name;
        EXPECT_EQ(run.examples[0].size(), converted.examples[0].size()) << c.name;
    }
}

// A listing line that begins with the area flag and is a file record comes
// back from the intermediate file as an area-flag line: the conversion writes
// it without the flag and never reformats it, so a bad name column does not
// stop it. Found by the passes fuzz target.
TEST(ListingDryRunTest, ARecordBeginningWithTheAreaFlagBecomesWhatTheConversionWrites)
{
    const std::string flaggedRecord = flagByte + "FLAGGED.TXT  flagged";
    for (const std::int16_t nameColumn : {1, 0}) {
        const ListingType type{"Flag first", 9, nameColumn, 14, 0, ""};
        TempDir dir;
        dir.write("FILES.LST", crlfLines({flaggedRecord}));
        TextFile files;
        const ListingDryRun run = dryRunListing(files, "FILES.LST", type, 1);
        ConversionCounters counters;
        ConversionFiles opened = openConversionFiles(files, "FILES.LST");
        EveryFewLines progress(1, counters);
        runPasses(type, counters, files, opened, "FILES.LST", progress);
        const std::string converted = dir.read("FILES.BBS");
        ASSERT_FALSE(run.failure) << "name column " << nameColumn;
        const auto& records = run.examples[static_cast<std::size_t>(LineKind::fileRecord)];
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(crlfLines({records[0].becomes}), converted) << "name column " << nameColumn;
    }
}

} // namespace
