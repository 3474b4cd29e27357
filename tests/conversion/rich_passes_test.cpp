#include "conversion/rich_passes.h"

#include <gtest/gtest.h>

#include "conversion/listing_conversion.h"
#include "conversion/types_file.h"
#include "services/flow/error_code.h"
#include "support/every_few_lines.h"
#include "support/failure_code.h"
#include "support/file_lines.h"
#include "support/temp_dir.h"

namespace {

ListingType typeOf(const std::string& declaration)
{
    const TypesFile file = parseTypesFile("[[type]]\nname = \"T\"\n" + declaration);
    EXPECT_TRUE(file.faults.empty()) << file.faults.front().message;
    return file.types.front();
}

// A master list: sizes and dates left out, a title between rules, totals,
// continuation lines indented to the description.
const ListingType masterList = typeOf("name_column = 1\nfields = [\"size\", \"date\"]\ndescription_column = 30\n"
                                      "ignore = [\"Total\"]\n[type.continuation]\nindent = 29\nwritten = \" | \"\n"
                                      "[[type.header]]\nform = \"between-rules\"\n");

const std::string masterListing = crlfLines({
    "Master list of the board",
    "------------------------------",
    "Utilities",
    "------------------------------",
    "PKZIP.EXE   123,456 01-02-93  The zipper",
    "                             of all zippers",
    "README         1234 01-02-93  Read me first  ",
    "                             ",
    "Total: 2 files",
});

struct Converted {
    std::string bbs;
    ConversionCounters counters;
    int updates = 0;
};

Converted convert(const ListingType& type, const std::string& listing)
{
    TempDir dir;
    dir.write("FILES.LST", listing);
    TextFile files;
    Converted result;
    ConversionFiles opened = openConversionFiles(files, "FILES.LST");
    EveryFewLines progress(1, result.counters);
    runPasses(type, result.counters, files, opened, "FILES.LST", progress);
    result.updates = static_cast<int>(progress.seen.size());
    result.bbs = dir.read("FILES.BBS");
    EXPECT_FALSE(dir.exists("FILES.TMP"));
    return result;
}

TEST(RichPassesTest, aMasterListKeepsItsRecordsContinuationsAndTitle)
{
    const Converted converted = convert(masterList, masterListing);
    EXPECT_EQ(converted.bbs, crlfLines({ruleBytes, "Utilities", ruleBytes, "PKZIP.EXE The zipper",
                                        " | of all zippers", "README Read me first"}));
    // Nine lines read twice, six read back; one area counted, written and
    // read back.
    EXPECT_EQ(converted.counters.recordsRead, 9 + 9 + 6);
    EXPECT_EQ(converted.counters.recordsConverted, 6);
    EXPECT_EQ(converted.counters.recordsWritten, 3); // the records and the continuation
    EXPECT_EQ(converted.counters.areasFound, 1);
    EXPECT_EQ(converted.counters.progressTotal, 2);
    EXPECT_EQ(converted.counters.areasDone, 2);
    EXPECT_EQ(converted.counters.recordsWritten, 3); // the records and continuations
    EXPECT_EQ(converted.updates, 9 + 1 + 9 + 6); // before each line, and once before the extraction
}

TEST(RichPassesTest, aLayoutWithoutHeadersReadsTheListingOnce)
{
    const Converted converted = convert(typeOf("fields = [\"size\"]\n"), crlfLines({"A.ZIP 1 a", "prose", "B 2"}));
    EXPECT_EQ(converted.bbs, crlfLines({"A.ZIP a", "B "}));
    EXPECT_EQ(converted.counters.recordsRead, 3 + 2);
    EXPECT_EQ(converted.counters.areasFound, 0);
}

TEST(RichPassesTest, aTitleFollowedByItsPathIsWrittenAndThePathDropped)
{
    const ListingType type = typeOf("extension = \"required\"\n[[type.header]]\nform = \"followed-by\"\n"
                                    "text = \"path:\"\n");
    const Converted converted = convert(type, crlfLines({"Games", "Path: none", "path: \\GAMES", "DOOM.ZIP shoot"}));
    EXPECT_EQ(converted.bbs, crlfLines({ruleBytes, "Path: none", ruleBytes, "DOOM.ZIP shoot"}));
}

TEST(RichPassesTest, aListingLineThatStartsWithAnIntermediateMarkConvertsAsAnyOther)
{
    const Converted converted = convert(typeOf("name_column = 3\n"),
                                        crlfLines({"\xFB A.ZIP x", "\xFA B.ZIP y", ruleBytes + " C.ZIP z"}));
    EXPECT_EQ(converted.bbs, crlfLines({"A.ZIP x", "B.ZIP y"}));
}

TEST(RichPassesTest, theIntermediateFileCarriesEachKindByItsMark)
{
    RichLayout layout = *masterList.layout;
    Text room;
    EXPECT_EQ(richConvertedLine(ruleBytes, layout, room), ruleBytes);
    EXPECT_EQ(richConvertedLine(flagByte + "Utilities", layout, room), "Utilities");
    EXPECT_EQ(richConvertedLine("\xFAof all zippers", layout, room), " | of all zippers");
    EXPECT_EQ(richConvertedLine("README Read me", layout, room), "README Read me");
}

TEST(RichPassesTest, aContinuationTooLongToWriteFailsAsALongRecordDoes)
{
    const ListingType type =
        typeOf("[type.continuation]\nindent = 1\nwritten = \"" + std::string(100, ' ') + "\"\n");
    TempDir dir;
    dir.write("FILES.LST", crlfLines({"A.ZIP a", " " + std::string(maxTextLength - 1, 'x')}));
    TextFile files;
    ConversionCounters counters;
    ConversionFiles opened = openConversionFiles(files, "FILES.LST");
    try {
        EveryFewLines progress(1, counters);
        runPasses(type, counters, files, opened, "FILES.LST", progress);
        FAIL() << "the written start and the text are longer than a line may be";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code, ErrorCode::illegalFunctionCall);
        EXPECT_EQ(counters.recordsConverted, 2); // in the reformatting, at the continuation
    }
    files.closeAllFiles();
}

} // namespace

namespace {

TEST(RichPassesTest, recordsReadInBulkAreCountedAsWritten)
{
    TempDir dir;
    dir.write("FILES.LST", crlfLines({"A.ZIP 1 one", "B.ZIP 2 two", "C.ZIP 3 three"}));
    TextFile files;
    ConversionCounters counters;
    EveryFewLines progress(100, counters);
    ConversionFiles opened = openConversionFiles(files, "FILES.LST");
    runPasses(typeOf("name_column = 1\nfields = [\"size\"]\n"), counters, files, opened, "FILES.LST", progress);
    EXPECT_EQ(dir.read("FILES.BBS"), crlfLines({"A.ZIP one", "B.ZIP two", "C.ZIP three"}));
    EXPECT_EQ(counters.recordsWritten, 3);
}

} // namespace

namespace {

// The listing is held unchanged only while it is converted: a batch frees
// each listing's hold, and the board may rewrite it once it is converted.
TEST(RichPassesTest, theListingIsHeldOnlyWhileItIsConverted)
{
    TempDir dir;
    dir.write("FILES.LST", masterListing);
    TextFile files;
    ConversionCounters counters;
    EveryFewLines progress(100, counters);
    ConversionFiles opened = openConversionFiles(files, "FILES.LST");
    runPasses(masterList, counters, files, opened, "FILES.LST", progress);
    dir.write("FILES.LST", "rewritten by the board\r\n");
    EXPECT_EQ(failureOf([&] { files.closeFile(files.openForReading("FILES.LST")); }), std::nullopt);
}

} // namespace
