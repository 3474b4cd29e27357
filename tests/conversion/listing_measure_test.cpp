#include "conversion/listing_measure.h"

#include <gtest/gtest.h>

#include "conversion/listing_dry_run.h"
#include "conversion/types_file.h"
#include "support/file_lines.h"
#include "support/temp_dir.h"

namespace {

ListingMeasure measureOf(const ListingType& type, const std::string& listing, std::size_t shown = 2)
{
    TempDir dir;
    dir.write("FILES.LST", listing);
    TextFile files;
    const ListingDryRun run = dryRunListing(files, "FILES.LST", type, shown);
    EXPECT_FALSE(run.failure);
    return run.measure;
}

MeasuredGroup group(std::int64_t count, std::vector<std::pair<std::int64_t, Text>> first)
{
    return {count, std::move(first)};
}

TEST(ListingMeasureTest, aConfigurationTypeIsToldWhatItLosesAndLetsThrough)
{
    const std::string listing = crlfLines({
        "File area 1: Tools",
        "README  .TXT A readme",
        "   second line of it",
        "  | third",
        "LONGNAME.ZIP Dot at 9",
        "SHORT.ZIP Dot at 6",
        "AB.C  x",
        "NOEXT    Some text",
        "Hello. This is prose",
        "--------",
        "Utilities",
        "--------",
        "Hi, ther.e is a sentence",
        "Games",
        "path: \\GAMES",
        "TINY.C y",
    });
    ListingMeasure expected;
    expected.recordLikeByDotColumn[6] = group(1, {{6, "SHORT.ZIP Dot at 6"}});
    expected.recordLikeByDotColumn[3] = group(1, {{7, "AB.C  x"}});
    expected.recordLikeByDotColumn[5] = group(1, {{16, "TINY.C y"}}); // the last line, with no line after it
    expected.recordLikeWithoutExtension = group(1, {{8, "NOEXT    Some text"}});
    expected.continuationsDropped = group(2, {{3, "   second line of it"}, {4, "  | third"}});
    expected.headerLike = group(2, {{11, "Utilities"}, {14, "Games"}});
    expected.badNames = group(1, {{13, "Hi, ther.e is a sentence"}});
    EXPECT_EQ(measureOf({"Standard", 9, 1, 14, 9, "File area"}, listing), expected);
}

TEST(ListingMeasureTest, eachGroupIsCountedWholeAndShowsItsFirstLines)
{
    const std::string listing = crlfLines({"A.ZIP a", "B.ZIP b", "C.ZIP c", "D.ZIP d"});
    const ListingMeasure measure = measureOf({"Padded", 9, 1, 14, 0, ""}, listing, 2);
    EXPECT_EQ(measure.recordLikeByDotColumn.at(2), group(4, {{1, "A.ZIP a"}, {2, "B.ZIP b"}}));
}

TEST(ListingMeasureTest, aRichTypeKeepingEverythingLosesNothingAndLongNamesAreNames)
{
    const TypesFile file = parseTypesFile("[[type]]\nname = \"T\"\nname_column = 1\nlong_names = true\n"
                                          "[type.continuation]\nindent = 2\n[[type.header]]\nform = \"between-rules\"\n");
    const std::string listing = crlfLines({"-----", "Tools", "-----", "archive.tar.gz a tarball", "  more of it"});
    EXPECT_EQ(measureOf(file.types.front(), listing), ListingMeasure{});
}

} // namespace
