#include "cycle/type_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/console_rig.h"
#include "support/failure_code.h"
#include "support/file_lines.h"
#include "support/screen_text.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

const std::string question = "Which type of File Listing do you have?";

// The two-type configuration: comments, a type with an area marker and one
// without, whose empty marker field still has its line.
const std::string twoTypes = crlfLines({
    "; listing types",
    "; name, dot, name column, description column, marker length, marker",
    "Standard listing",
    "10",
    "2",
    "16",
    "9",
    "File area",
    "; a layout without area headers",
    "Plain list",
    "9",
    "1",
    "14",
    "0",
    "",
});

std::string entryLines(const std::string& name, std::string_view dotField = "9")
{
    return crlfLines({name, dotField, "1", "14", "9", "File area"});
}

// Numbered entries "Layout 1", "Layout 2", ... with a name padded to `width`.
std::string numberedEntries(int count, std::size_t width = 0)
{
    std::string bytes;
    for (int number = 1; number <= count; ++number) {
        std::string name = "Layout " + std::to_string(number);
        name.resize(std::max(width, name.size()), '-');
        bytes += entryLines(name);
    }
    return bytes;
}

// The screen as the main cycle hands it to the menu: cleared, white, cursor
// home; the clock at 10:00:00.
class TypeMenuTest : public ::testing::Test, protected ConsoleRig {
protected:
    TempDir dir;
    TextFile files;
    TypeTable table;
    CycleState state;

    void load(const std::string& configuration)
    {
        dir.write("ZORLX.CFG", configuration);
        showTypeMenu(console, files, files.openForReading("ZORLX.CFG"), table);
    }
    std::optional<ErrorCode> loadFailure(const std::string& configuration)
    {
        return failureOf([&] { load(configuration); });
    }
    void choose() { chooseType(console, table, state, showShutdownScreen); }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> all;
        for (int number = 1; number <= screenRows; ++number)
            all.push_back(rowText(console.screen(), number));
        return all;
    }
};

TEST_F(TypeMenuTest, TheTwoTypeConfigurationIsLoadedAndListedWithItsQuestion)
{
    load(twoTypes);

    ASSERT_EQ(table.typeCount, 2);
    const ListingType& standard = table.entry(1);
    EXPECT_EQ(standard.name, "Standard listing");
    EXPECT_EQ(standard.dotColumn, 10);
    EXPECT_EQ(standard.nameColumn, 2);
    EXPECT_EQ(standard.descriptionColumn, 16);
    EXPECT_EQ(standard.markerLength, 9);
    EXPECT_EQ(standard.marker, "File area");
    const ListingType& plain = table.entry(2);
    EXPECT_EQ(plain.name, "Plain list");
    EXPECT_EQ(plain.dotColumn, 9);
    EXPECT_EQ(plain.nameColumn, 1);
    EXPECT_EQ(plain.descriptionColumn, 14);
    EXPECT_EQ(plain.markerLength, 0);
    EXPECT_EQ(plain.marker, "");

    EXPECT_EQ(row(1), "Type: 1 Standard listing");
    EXPECT_EQ(row(2), "Type: 2 Plain list");
    // The label white, the number with its blanks red, the name dark grey.
    EXPECT_EQ(colours(1, 1, 24), "FFFFF444" + std::string(16, '8'));
    EXPECT_EQ(colours(2, 1, 18), "FFFFF444" + std::string(10, '8'));
    EXPECT_EQ(row(3), "");
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(row(23), question);
    EXPECT_EQ(colours(23, 1, 39), std::string(39, 'F'));
    EXPECT_EQ(console.cursorRow(), 24);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(TypeMenuTest, TheTypesFileTypesFollowTheConfigurationsNumberedOnAndCanBeChosen)
{
    dir.write("zorlx.toml", "[[type]]\nname = \"Master list\"\n[[type]]\nname = \"Caller's capture\"\n");
    load(twoTypes);

    ASSERT_EQ(table.typeCount, 4);
    EXPECT_EQ(table.entry(2).layout, nullptr);
    ASSERT_NE(table.entry(3).layout, nullptr);
    EXPECT_EQ(row(2), "Type: 2 Plain list");
    EXPECT_EQ(row(3), "Type: 3 Master list");
    EXPECT_EQ(row(4), "Type: 4 Caller's capture");
    EXPECT_EQ(colours(4, 1, 24), "FFFFF444" + std::string(16, '8'));
    EXPECT_EQ(row(23), question);
    platform.type("54");
    choose();
    EXPECT_EQ(state.chosenType, 4);
}

TEST_F(TypeMenuTest, AFaultyTypesFileFailsAfterTheConfigurationsTypesAreListed)
{
    dir.write("ZORLX.TOML", "[[type]]\nname = \"Master list\"\ncolumn = 3\n");
    EXPECT_EQ(loadFailure(twoTypes), ErrorCode::typeMismatch);
    EXPECT_EQ(row(2), "Type: 2 Plain list");
    EXPECT_EQ(row(3), "");
}

TEST_F(TypeMenuTest, OnlyTheDigitOfAListedTypeIsAcceptedAndNothingElseIsEchoed)
{
    load(twoTypes);
    const std::vector<std::string> menu = rows();
    platform.type("30a!\r\b");
    platform.typeExtended(59);
    platform.typeExtended('2'); // an extended key whose code is a digit's

    EXPECT_THROW(choose(), KeyScriptExhausted);
    EXPECT_EQ(state.chosenType, 0);
    EXPECT_EQ(rows(), menu);
    EXPECT_EQ(shutdownCalls, 0);
}

TEST_F(TypeMenuTest, AcceptingADigitRecordsTheTypeAndTheClockAndClearsTheScreen)
{
    load(twoTypes);
    platform.type("3x2");
    platform.type("1");
    platform.setTime(10, 0, 5, 50);

    choose();

    EXPECT_EQ(state.chosenType, 2);
    EXPECT_FLOAT_EQ(state.startTime, 36005.5f);
    EXPECT_EQ(platform.keysLeft(), 1u); // the key after the choice stays queued
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(console.cursorRow(), 1);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(TypeMenuTest, EscapeCallsTheShutdownScreenInsteadOfChoosing)
{
    load(twoTypes);
    platform.type("9\x1B" "1");

    EXPECT_THROW(choose(), ProgramEnded);
    EXPECT_EQ(shutdownCalls, 1);
    EXPECT_EQ(state.chosenType, 0);
    EXPECT_EQ(row(23), question);
}

TEST_F(TypeMenuTest, AFileWithoutEntriesListsNothingAndOnlyEscapeDoesAnything)
{
    for (const std::string& configuration : {std::string(), std::string("\x1A; never read\r\n")}) {
        SCOPED_TRACE(configuration);
        console.clearViewport();
        console.placeCursor(1, 1);
        load(configuration);
        EXPECT_EQ(table.typeCount, 0);
        EXPECT_EQ(row(1), "");
        EXPECT_EQ(row(23), question);
        platform.type("123456789");
        EXPECT_THROW(choose(), KeyScriptExhausted);
        EXPECT_EQ(state.chosenType, 0);
    }
    platform.type("\x1B");
    EXPECT_THROW(choose(), ProgramEnded);
}

TEST_F(TypeMenuTest, CommentsMayStandBetweenEntriesAndFieldsButABlankBeforeTheSemicolonMakesAValue)
{
    load(crlfLines({
        ";", " ; not a comment", "; dot", "8", ";", "; name column", "2", "15", ";;", "5", "; marker",
        "AREA:", ";", "Second", "9", "1", "14", "0", " ;",
    }));

    ASSERT_EQ(table.typeCount, 2);
    EXPECT_EQ(table.entry(1).name, " ; not a comment");
    EXPECT_EQ(table.entry(1).dotColumn, 8);
    EXPECT_EQ(table.entry(1).nameColumn, 2);
    EXPECT_EQ(table.entry(1).descriptionColumn, 15);
    EXPECT_EQ(table.entry(1).markerLength, 5);
    EXPECT_EQ(table.entry(1).marker, "AREA:");
    EXPECT_EQ(table.entry(2).marker, " ;");
    EXPECT_EQ(row(1), "Type: 1  ; not a comment");
    EXPECT_EQ(row(2), "Type: 2 Second");
}

TEST_F(TypeMenuTest, NumberFieldsAreParsedAndRoundedHalfToEven)
{
    struct Case {
        const char* field;
        int value;
    };
    const Case cases[] = {
        {"12.5", 12}, {"13.5", 14}, {"7 columns", 7}, {"1 6", 16}, {"  9", 9},
        {"letters", 0}, {"", 0}, {"-4", -4}, {"&H1F", 31}, {"32767", 32767},
    };
    std::string configuration;
    for (const Case& c : cases)
        configuration += entryLines(c.field, c.field);
    load(configuration);

    ASSERT_EQ(table.typeCount, static_cast<int>(std::size(cases)));
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(cases[index].field);
        EXPECT_EQ(table.entry(static_cast<int>(index) + 1).dotColumn, cases[index].value);
    }
}

TEST_F(TypeMenuTest, LoadFailuresCarryTheirCodesAfterTheEntriesReadSoFarAreListed)
{
    struct Case {
        const char* what;
        std::string configuration;
        ErrorCode code;
        int typeCount;
        const char* lastListedRow; // the row of entry typeCount, or "" when its name was never read
    };
    const Case cases[] = {
        {"an empty line after the last entry", twoTypes + "\r\n", ErrorCode::inputPastEnd, 3, "Type: 3"},
        {"a comment after the last entry", twoTypes + "; the end\r\n", ErrorCode::inputPastEnd, 3, ""},
        {"an entry cut short", twoTypes + crlfLines({"Third", "9", "1"}), ErrorCode::inputPastEnd, 3,
         "Type: 3 Third"},
        {"a marker field missing at the very end", twoTypes + crlfLines({"Third", "9", "1", "14", "0"}),
         ErrorCode::inputPastEnd, 3, "Type: 3 Third"},
        {"lines ended by line feeds alone", "Standard listing\n10\n2\n16\n9\nFile area\n", ErrorCode::inputPastEnd,
         1, nullptr},
        {"a number above the 16-bit range", entryLines("Wide", "32768"), ErrorCode::overflow, 1, "Type: 1 Wide"},
        {"a number rounding out of range", entryLines("Wide", "-32768.6"), ErrorCode::overflow, 1,
         "Type: 1 Wide"},
        {"a percent suffix behind a fraction", entryLines("Odd", "1.5%"), ErrorCode::typeMismatch, 1,
         "Type: 1 Odd"},
        {"a bad number in an entry missing its marker", crlfLines({"Short", "40000", "1", "14", "9"}),
         ErrorCode::inputPastEnd, 1, "Type: 1 Short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.clearViewport();
        console.placeCursor(1, 1);
        EXPECT_EQ(loadFailure(c.configuration), c.code);
        EXPECT_EQ(table.typeCount, c.typeCount);
        if (c.lastListedRow != nullptr) {
            EXPECT_EQ(row(c.typeCount), c.lastListedRow);
        }
        EXPECT_EQ(row(23), "") << "the question comes only after the whole file";
        files.closeAllFiles();
    }
}

TEST_F(TypeMenuTest, TwelveEntriesAreAllListedButOnlyTheFirstNineCanBeChosen)
{
    load(numberedEntries(12));

    ASSERT_EQ(table.typeCount, 12);
    EXPECT_EQ(row(9), "Type: 9 Layout 9");
    EXPECT_EQ(row(10), "Type: 10 Layout 10");
    EXPECT_EQ(colours(10, 1, 10), "FFFFF44448");
    EXPECT_EQ(row(12), "Type: 12 Layout 12");

    platform.type("09");
    choose();
    EXPECT_EQ(state.chosenType, 9);
}

TEST_F(TypeMenuTest, MoreThanTwentyTwoEntriesScrollAndTheQuestionOverwritesRowTwentyThree)
{
    const std::size_t nameWidth = 50;
    load(numberedEntries(25, nameWidth));

    // Two line ends on the bottom row scrolled entries 1 and 2 away.
    EXPECT_EQ(row(1), "Type: 3 Layout 3" + std::string(nameWidth - 8, '-'));
    EXPECT_EQ(row(22), "Type: 24 Layout 24" + std::string(nameWidth - 9, '-'));
    const std::string lastEntry = "Type: 25 Layout 25" + std::string(nameWidth - 9, '-');
    EXPECT_EQ(row(23), question + lastEntry.substr(question.size()));
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(console.cursorRow(), 24);
}

TEST_F(TypeMenuTest, AReloadCountsAfreshAndLeavesTheEntriesAboveItsCount)
{
    load(numberedEntries(5));
    console.clearViewport();
    load(twoTypes);

    EXPECT_EQ(table.typeCount, 2);
    EXPECT_EQ(table.entry(1).name, "Standard listing");
    EXPECT_EQ(table.entry(3).name, "Layout 3");
    EXPECT_EQ(row(1), "Type: 1 Standard listing");
    platform.type("3");
    EXPECT_THROW(choose(), KeyScriptExhausted);
}

TEST_F(TypeMenuTest, ANameTooLongForItsRowStartsOnTheNextOne)
{
    const std::string longName(73, 'N');
    load(entryLines(longName) + entryLines(std::string(72, 'M')));

    EXPECT_EQ(row(1), "Type: 1");
    EXPECT_EQ(row(2), longName);
    EXPECT_EQ(row(3), "Type: 2 " + std::string(72, 'M'));
    EXPECT_EQ(row(4), "");
}

TEST_F(TypeMenuTest, TheConfigurationFileIsClosedByTheLoad)
{
    load(twoTypes);
    EXPECT_EQ(failureOf([&] { files.deleteFile("ZORLX.CFG"); }), std::nullopt);
}

} // namespace
