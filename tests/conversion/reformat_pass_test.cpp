#include "conversion/reformat_pass.h"

#include <gtest/gtest.h>

#include "conversion/converted_line.h"
#include "pass_rig.h"
#include "support/failure_code.h"
#include "support/file_lines.h"

namespace {

ListingType columnsType(int nameColumn, int descriptionColumn)
{
    ListingType type = standardType();
    type.nameColumn = static_cast<std::int16_t>(nameColumn);
    type.descriptionColumn = static_cast<std::int16_t>(descriptionColumn);
    return type;
}

// The converted listing made from an intermediate file of these lines.
std::string convertedFrom(const ListingType& type, std::initializer_list<std::string_view> intermediate)
{
    PassRig rig;
    rig.reformat(type, crlfLines(intermediate));
    return rig.dir.read("FILES.BBS");
}

TEST(CompactName, RemovesEveryBlankAndKeepsEverythingElseInOrder)
{
    struct Case {
        const char* field;
        const char* compacted;
    };
    const Case cases[] = {
        {"README  .TXT", "README.TXT"},
        {"ABCDEFGH.ZIP", "ABCDEFGH.ZIP"},
        {"RE ME   .TXT", "REME.TXT"},
        {" LEAD   .TXT", "LEAD.TXT"},
        {"EXT     .T X", "EXT.TX"},
        {"NAME    .   ", "NAME."},
        {"  X     .   ", "X."},
        {" A B C ", "ABC"},
        {"A\tB     .TXT", "A\tB.TXT"},
        {"            ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        NameRoom room;
        EXPECT_EQ(compactNameInto(c.field, room.data()), c.compacted);
    }
}

// Every whole field of blanks, letters and dots compacts as the rule says,
// whichever way it is taken: a word at a time or byte by byte.
TEST(CompactName, EveryWholeFieldOfBlanksLettersAndDotsLosesExactlyItsBlanks)
{
    constexpr std::string_view bytes = " A.";
    std::string field(nameFieldLength, ' ');
    int fields = 1;
    for (std::size_t place = 0; place < field.size(); ++place)
        fields *= static_cast<int>(bytes.size());
    for (int choice = 0; choice < fields; ++choice) {
        for (int rest = choice, place = 0; place < nameFieldLength; ++place, rest /= static_cast<int>(bytes.size()))
            field[static_cast<std::size_t>(place)] = bytes[static_cast<std::size_t>(rest) % bytes.size()];
        std::string expected = field;
        std::erase(expected, ' ');
        NameRoom room;
        ASSERT_EQ(compactNameInto(field, room.data()), expected) << "\"" << field << "\"";
    }
}

TEST(ReformatPass, AFileRecordBecomesItsCompactedNameABlankAndItsDescription)
{
    struct Case {
        int nameColumn;
        int descriptionColumn;
        std::string record;
        std::string converted;
    };
    const Case cases[] = {
        {1, 14, "README  .TXT A text file", "README.TXT A text file"},
        {1, 14, "ABCDEFGH.ZIP An archive", "ABCDEFGH.ZIP An archive"},
        {1, 14, "README  .TXT    Three blanks first, two last  ", "README.TXT Three blanks first, two last  "},
        {1, 14, "README  .TXT", "README.TXT "},
        {1, 14, "READ", "READ "},
        {1, 14, "RE ME   .TXT Blank inside the name", "REME.TXT Blank inside the name"},
        {1, 14, std::string(13, ' ') + "Nameless", " Nameless"},
        {3, 17, "  GAME    .ZIP   A game", "GAME.ZIP A game"},
        // A line of 79 rule characters is no rule line: it is taken as a record.
        {1, 14, std::string(79, '\xCD'), std::string(12, '\xCD') + " " + std::string(66, '\xCD')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(convertedFrom(columnsType(c.nameColumn, c.descriptionColumn), {c.record}),
                  crlfLines({c.converted}));
    }
}

TEST(ReformatPass, RuleLinesAreCopiedAndAreaFlagLinesLoseTheirFlag)
{
    struct Case {
        const char* what;
        std::string line;
        std::string converted;
    };
    const Case cases[] = {
        {"a rule line", ruleBytes, ruleBytes},
        {"a longer line starting with a rule", ruleBytes + "\xCD tail ", ruleBytes + "\xCD tail "},
        {"a one-character header", flagByte + "X", "X"},
        {"a flag alone", flagByte, ""},
        // Whatever starts with the flag is a header line, a record included.
        {"a record that began with the flag", flagByte + "EADME  .TXT Text", "EADME  .TXT Text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(convertedFrom(standardType(), {c.line}), crlfLines({c.converted}));
    }
}

TEST(ReformatPass, TheIntermediateFileIsStreamedIntoTheConvertedListingAndDeleted)
{
    PassRig rig;
    rig.counters.recordsRead = 6;
    rig.counters.areasDone = 1;
    rig.dir.write("FILES.BBS", std::string(2000, 'o')); // an old converted listing, replaced

    rig.reformat(standardType(), crlfLines({ruleBytes, flagByte + "File area 1", ruleBytes, "README  .TXT Text"}));

    EXPECT_EQ(rig.dir.read("FILES.BBS"), crlfLines({ruleBytes, "File area 1", ruleBytes, "README.TXT Text"}));
    EXPECT_FALSE(rig.dir.exists("FILES.TMP"));
    EXPECT_EQ(rig.counters.recordsRead, 10);
    EXPECT_EQ(rig.counters.recordsConverted, 4);
    EXPECT_EQ(rig.counters.recordsWritten, 1);
    EXPECT_EQ(rig.counters.areasDone, 2);
    ASSERT_EQ(rig.progressSeen.size(), 4u);
    // Both counts rise before the panel is called for the line.
    EXPECT_EQ(rig.progressSeen.front().recordsRead, 7);
    EXPECT_EQ(rig.progressSeen.front().recordsConverted, 1);
    EXPECT_EQ(rig.progressSeen.front().areasDone, 1);
    EXPECT_EQ(rig.progressSeen.back().areasDone, 2);
}

TEST(ReformatPass, AnEmptyIntermediateFileGivesAnEmptyConvertedListingWithoutProgressCalls)
{
    PassRig rig;
    rig.reformat(standardType(), "");

    EXPECT_EQ(rig.dir.read("FILES.BBS"), "");
    EXPECT_FALSE(rig.dir.exists("FILES.TMP"));
    EXPECT_TRUE(rig.progressSeen.empty());
    EXPECT_EQ(rig.counters.recordsConverted, 0);
}

TEST(ReformatPass, ANameOrDescriptionColumnBelowOneFailsAtTheFirstFileRecord)
{
    struct Case {
        int nameColumn;
        int descriptionColumn;
        std::optional<ErrorCode> code;
        std::int64_t recordsConverted;
    };
    const Case cases[] = {
        {0, 14, ErrorCode::illegalFunctionCall, 4},
        {1, 0, ErrorCode::illegalFunctionCall, 4},
        {-3, -3, ErrorCode::illegalFunctionCall, 4},
    };
    const std::string intermediate =
        crlfLines({ruleBytes, flagByte + "File area 1", ruleBytes, "README  .TXT Text", "GAME    .ZIP Game"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameColumn);
        SCOPED_TRACE(c.descriptionColumn);
        PassRig rig;
        EXPECT_EQ(failureOf([&] { rig.reformat(columnsType(c.nameColumn, c.descriptionColumn), intermediate); }),
                  c.code);
        EXPECT_EQ(rig.counters.recordsConverted, c.recordsConverted);
        EXPECT_EQ(rig.counters.areasDone, 1);
    }
    // Without a file record the bad columns are never applied.
    EXPECT_EQ(failureOf([] { convertedFrom(columnsType(0, 0), {ruleBytes, flagByte + "File area 1", ruleBytes}); }),
              std::nullopt);
}

// A record of the longest line whose converted form, name, blank and
// description, comes to one byte more than the longest text fails; one byte
// less is written whole. Each is tried with a file buffer that has room for
// it and after lines that leave none.
TEST(ReformatPass, ARecordLongerThanTheLongestTextOnceConvertedFails)
{
    std::string longest = "ABCDEFGH.ZIP";
    longest.resize(maxTextLength, 'x');
    struct Case {
        int descriptionColumn;
        std::size_t convertedLength;
        std::optional<ErrorCode> code;
    };
    const Case cases[] = {
        {13, maxTextLength + 1, ErrorCode::illegalFunctionCall},
        {14, maxTextLength, std::nullopt},
    };
    // Two records of 20,000 bytes fill most of a file buffer of 64 KiB.
    const std::string filler = std::string(20000, 'y') + "\r\n";
    for (const Case& c : cases) {
        for (const std::string& earlier : {std::string(), filler + filler}) {
            SCOPED_TRACE(c.descriptionColumn);
            SCOPED_TRACE(earlier.size());
            PassRig rig;
            EXPECT_EQ(failureOf([&] { rig.reformat(columnsType(1, c.descriptionColumn), earlier + longest + "\r\n"); }),
                      c.code);
            const std::string converted = "ABCDEFGH.ZIP " + std::string(c.convertedLength - 13, 'x') + "\r\n";
            if (!c.code) {
                EXPECT_TRUE(rig.dir.read("FILES.BBS").ends_with(converted));
            }
        }
    }
}

} // namespace
