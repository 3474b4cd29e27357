#include "conversion/listing_passes.h"

#include <gtest/gtest.h>

#include "conversion/listing_lines.h"
#include "conversion/marker_scanner.h"
#include "pass_rig.h"
#include "support/failure_code.h"
#include "support/file_lines.h"

namespace {

ListingType markerType(int markerLength, std::string_view marker)
{
    ListingType type = standardType();
    type.markerLength = static_cast<std::int16_t>(markerLength);
    type.marker = marker;
    return type;
}

ListingType dotType(int dotColumn)
{
    ListingType type = standardType();
    type.dotColumn = static_cast<std::int16_t>(dotColumn);
    return type;
}

TEST(MarkerScan, ComparesMarkerLengthCharactersExactlyFromEveryPosition)
{
    struct Case {
        const char* line;
        int markerLength;
        const char* marker;
        bool holds;
    };
    const Case cases[] = {
        {"File area 1: Games", 9, "File area", true},
        {"Games -- File area 1", 9, "File area", true},
        {"File area File area", 9, "File area", true},
        {"file area 1: Games", 9, "File area", false},
        {"FILE AREA 1: Games", 9, "File area", false},
        {"File  area", 9, "File area", false},
        {"x File area y", 11, " File area ", true},
        {"File area y", 11, " File area ", false},
        {"x File area", 11, " File area ", false},
        // A length above the marker's: only the shorter cut at the line's end can match.
        {"Games File area", 12, "File area", true},
        {"File area Games", 12, "File area", false},
        // A length below the marker's, or an empty marker: nothing ever matches.
        {"File area", 5, "File area", false},
        {"abc", 3, "", false},
        {"", 9, "File area", false},
        {"", 0, "", false},
        // A length of 0 cuts the empty text everywhere, which equals an empty marker.
        {"abc", 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SCOPED_TRACE(c.marker);
        EXPECT_EQ(containsMarker(c.line, markerType(c.markerLength, c.marker)), c.holds);
    }
}

TEST(MarkerScan, ANegativeMarkerLengthFailsOnTheFirstNonEmptyLine)
{
    const ListingType type = markerType(-1, "File area");
    EXPECT_EQ(failureOf([&] { EXPECT_FALSE(containsMarker("", type)); }), std::nullopt);
    EXPECT_EQ(failureOf([&] { containsMarker("x", type); }), ErrorCode::illegalFunctionCall);
}

TEST(FileRecordTest, ALoneDotAtTheDotColumnWithSomethingBehindItMakesAFileRecord)
{
    struct Case {
        const char* line;
        bool isRecord;
    };
    const Case cases[] = {
        {"README  .TXT A text file", true},
        {"ABCDEFGH.ZIP An archive", true},
        {"ABCD.FGH.ZIP Another dot further left", true},
        {"ABCDEFGH.Z", true},
        {"ABCDEFG..ZIP Dots at 8 and 9", false},
        {"ABCDEFGH..IP Dots at 9 and 10", false},
        {"ABCDEFGH.", false},
        {"ABCDEFGH", false},
        {"ABCDEFGHI.ZIP Dot at 10", false},
        {"", false},
    };
    const ListingType type = dotType(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(isFileRecord(c.line, type), c.isRecord);
    }
}

TEST(FileRecordTest, ADotColumnBelowTwoFailsWhateverTheLine)
{
    for (int dotColumn : {1, 0, -5})
        for (const char* line : {"", ".", "A.TXT x"}) {
            SCOPED_TRACE(dotColumn);
            SCOPED_TRACE(line);
            EXPECT_EQ(failureOf([&] { isFileRecord(line, dotType(dotColumn)); }), ErrorCode::illegalFunctionCall);
        }
}

TEST(ListingPasses, AThreeLineListingCountsThroughAllThreePasses)
{
    PassRig rig;
    const ListingType type = standardType();

    PassFiles pass = rig.openListing(crlfLines({"File area 1: Games", "README  .TXT A text file", "-- end --"}));
    countAreas(type, rig.counters, rig.files, pass, rig.listingName, rig.updateProgress);
    EXPECT_EQ(rig.counters.recordsRead, 3);
    EXPECT_EQ(rig.counters.areasFound, 1);
    EXPECT_EQ(rig.counters.progressTotal, 2);

    extractRecords(type, rig.counters, rig.files, pass, rig.updateProgress);
    EXPECT_EQ(rig.counters.recordsRead, 6);
    EXPECT_EQ(rig.counters.areasDone, 1);
    EXPECT_EQ(rig.dir.read("FILES.TMP"),
              crlfLines({ruleBytes, flagByte + "File area 1: Games", ruleBytes, "README  .TXT A text file"}));

    reformatListing(type, rig.counters, rig.files, rig.names, rig.updateProgress);
    EXPECT_EQ(rig.counters.recordsRead, 10);
    EXPECT_EQ(rig.counters.recordsConverted, 4);
    EXPECT_EQ(rig.counters.areasDone, 2);
    EXPECT_EQ(rig.counters.areasDone / static_cast<float>(rig.counters.progressTotal), 1.0f);

    // One call before every line read, and one more before the extraction's first.
    EXPECT_EQ(rig.recordsReadSeen(), (std::vector<std::int64_t>{1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(rig.progressSeen.back().recordsConverted, 4);
    EXPECT_EQ(rig.dir.read("FILES.BBS"),
              crlfLines({ruleBytes, "File area 1: Games", ruleBytes, "README.TXT A text file"}));
    EXPECT_FALSE(rig.dir.exists("FILES.TMP"));
    EXPECT_EQ(rig.dir.read("FILES.LST"),
              crlfLines({"File area 1: Games", "README  .TXT A text file", "-- end --"}));
}

TEST(ListingPasses, ExtractionKeepsRecordsUnchangedFramesHeadersAndDropsTheRest)
{
    PassRig rig;
    rig.countAndExtract(standardType(), crlfLines({
                                            "Listing of the board",
                                            "File area 1: Games",
                                            "",
                                            "DOOM    .ZIP   The game  ",
                                            "----------------------",
                                            "File area 2: File area tools",
                                            "",
                                            "AREAS   .TXT File area notes",
                                            "NO DOT HERE",
                                        }));

    EXPECT_EQ(rig.dir.read("FILES.TMP"), crlfLines({
                                             ruleBytes,
                                             flagByte + "File area 1: Games",
                                             ruleBytes,
                                             "DOOM    .ZIP   The game  ",
                                             ruleBytes,
                                             flagByte + "File area 2: File area tools",
                                             ruleBytes,
                                             "AREAS   .TXT File area notes",
                                         }));
    // The record holding the marker is counted as an area but written as a record.
    EXPECT_EQ(rig.counters.areasFound, 3);
    EXPECT_EQ(rig.counters.progressTotal, 6);
    EXPECT_EQ(rig.counters.areasDone, 2);
    EXPECT_EQ(rig.counters.recordsRead, 18);
}

TEST(ListingPasses, ATypeWithoutAreaHeadersSkipsTheCountAndKeepsOnlyRecords)
{
    // An empty marker with length 0 would match every line; the type's zero
    // length alone decides that no line is a header.
    PassRig rig;
    rig.countAndExtract(typeWithoutAreas(), crlfLines({"File area 1: Games", "README  .TXT A text file", "x"}));

    EXPECT_EQ(rig.dir.read("FILES.TMP"), crlfLines({"README  .TXT A text file"}));
    EXPECT_EQ(rig.counters.areasFound, 0);
    EXPECT_EQ(rig.counters.progressTotal, 0);
    EXPECT_EQ(rig.counters.areasDone, 0);
    EXPECT_EQ(rig.recordsReadSeen(), (std::vector<std::int64_t>{0, 1, 2, 3}));
}

TEST(ListingPasses, AnEmptyListingGivesAnEmptyIntermediateFileAndOneProgressCall)
{
    for (const ListingType& type : {standardType(), typeWithoutAreas()}) {
        SCOPED_TRACE(type.markerLength);
        PassRig rig;
        rig.countAndExtract(type, "");
        EXPECT_EQ(rig.dir.read("FILES.TMP"), "");
        EXPECT_EQ(rig.counters.progressTotal, 0);
        EXPECT_EQ(rig.counters.recordsRead, 0);
        EXPECT_EQ(rig.progressSeen.size(), 1u);
    }
}

TEST(ListingPasses, UnusableTypeValuesFailWhereAPassFirstAppliesThem)
{
    struct Case {
        const char* what;
        ListingType type;
        std::string listing;
        std::optional<ErrorCode> code;
        std::int64_t recordsRead; // when the pass stopped, or at its end
    };
    const std::string threeLines = crlfLines({"File area 1", "README  .TXT Text", "x"});
    const Case cases[] = {
        {"dot column 1 after a complete count", dotType(1), threeLines, ErrorCode::illegalFunctionCall, 4},
        {"dot column 0 without a count", [] {
             ListingType type = typeWithoutAreas();
             type.dotColumn = 0;
             return type;
         }(), threeLines, ErrorCode::illegalFunctionCall, 1},
        {"dot column 1 on an empty listing", dotType(1), "", std::nullopt, 0},
        {"negative marker length at the first non-empty line", markerType(-1, "File area"),
         crlfLines({"", "", "abc", "def"}), ErrorCode::illegalFunctionCall, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PassRig rig;
        EXPECT_EQ(failureOf([&] { rig.countAndExtract(c.type, c.listing); }), c.code);
        EXPECT_EQ(rig.counters.recordsRead, c.recordsRead);
    }
}

} // namespace
