#include "cycle/path_prompt.h"

#include <gtest/gtest.h>

#include "recording_platform.h"
#include "support/screen_text.h"

namespace {

struct ShutdownCalled {};

const std::string question = "What is the complete path & filename? ";

class PathPromptTest : public ::testing::Test {
protected:
    RecordingPlatform platform;
    Console console{platform};
    Text path;
    ScreenCall shutdown = [] { throw ShutdownCalled{}; };

    void SetUp() override { console.placeCursor(14, 1); }

    void prompt() { promptForPath(console, path, shutdown); }
    const Screen& screen() const { return console.screen(); }
    // Row 14 as it stood when the prompt waited for its last key.
    std::string promptRowAtLastWait() const { return trimmedRow(platform.waits.back(), 14); }
};

TEST_F(PathPromptTest, TypedKeysAreUpperCasedEchoedAndTheMarkIsGoneAfterEnter)
{
    platform.type("d:\\bbs\\files.lst\r");
    prompt();
    EXPECT_EQ(path, "D:\\BBS\\FILES.LST");
    EXPECT_EQ(trimmedRow(screen(), 14), question + "D:\\BBS\\FILES.LST");
    EXPECT_EQ(screen().at(14, 55).character, ' ');
    EXPECT_EQ(console.cursorRow(), 15);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(PathPromptTest, TheQuestionIsWhiteAndTheMarkWaitsWhereTheNextKeyGoes)
{
    platform.type("ab\r");
    prompt();
    EXPECT_EQ(trimmedRow(platform.waits[0], 14), question + "_");
    EXPECT_EQ(platform.waits[0].cursorColumn, 39);
    EXPECT_EQ(trimmedRow(platform.waits[2], 14), question + "AB_");
    EXPECT_EQ(platform.waits[2].cursorColumn, 41);
    EXPECT_EQ(foregroundAt(screen(), 14, 1), 15);
    EXPECT_EQ(foregroundAt(screen(), 14, 40), 15);
}

TEST_F(PathPromptTest, BothEraseKeysRemoveTheLastKeyFromPathAndScreen)
{
    for (char erase : {'\b', '\x7f'}) {
        path.clear();
        platform.waits.clear();
        console.placeCursor(14, 1);
        platform.type(std::string("ab") + erase + "c");
        platform.type("\r");
        prompt();
        EXPECT_EQ(path, "AC") << int(erase);
        EXPECT_EQ(trimmedRow(platform.waits[3], 14), question + "A_") << int(erase);
        EXPECT_EQ(promptRowAtLastWait(), question + "AC_") << int(erase);
    }
}

TEST_F(PathPromptTest, ErasingWithNothingTypedChangesNothing)
{
    platform.type("\b\x7f" "a\b\b\r");
    prompt();
    EXPECT_EQ(path, "");
    ASSERT_EQ(platform.waits.size(), 6U);
    for (std::size_t wait : {0U, 1U, 2U, 4U, 5U}) {
        EXPECT_EQ(trimmedRow(platform.waits[wait], 14), question + "_") << wait;
        EXPECT_EQ(platform.waits[wait].cursorColumn, 39) << wait;
    }
    EXPECT_EQ(platform.bellCount(), 0);
}

TEST_F(PathPromptTest, EnterAtOnceGivesAnEmptyPath)
{
    platform.type("\r");
    prompt();
    EXPECT_EQ(path, "");
    EXPECT_EQ(rowText(screen(), 14), question + std::string(42, ' '));
    EXPECT_EQ(console.cursorRow(), 15);
}

TEST_F(PathPromptTest, BlanksAtEitherEndStayInThePath)
{
    platform.type(" a b \r");
    prompt();
    EXPECT_EQ(path, " A B ");
}

TEST_F(PathPromptTest, EscGoesToTheShutdownScreenWithOrWithoutTypedText)
{
    for (std::string keys : {"\x1b", "files\x1b"}) {
        path.clear();
        console.placeCursor(14, 1);
        platform.type(keys);
        EXPECT_THROW(prompt(), ShutdownCalled) << keys.size();
        EXPECT_EQ(platform.keysLeft(), 0U);
    }
}

TEST_F(PathPromptTest, FortyKeysFillTheRowAndEnterEndsNormally)
{
    platform.type(std::string(40, 'x') + "\r");
    prompt();
    EXPECT_EQ(path, std::string(40, 'X'));
    EXPECT_EQ(promptRowAtLastWait(), question + std::string(40, 'X') + "_");
    EXPECT_EQ(platform.waits.back().cursorColumn, 79);
    EXPECT_EQ(console.cursorRow(), 15);
    EXPECT_EQ(platform.bellCount(), 0);
}

TEST_F(PathPromptTest, AFortyFirstKeyIsRefusedWithTheBellAndChangesNothing)
{
    platform.type(std::string(40, 'x') + "yz\b\r");
    prompt();
    EXPECT_EQ(platform.bellCount(), 2);
    EXPECT_EQ(path, std::string(39, 'X'));
    Screen beforeRefusals = platform.waits[40];
    EXPECT_EQ(platform.waits[41].cells, beforeRefusals.cells);
    EXPECT_EQ(platform.waits[42].cells, beforeRefusals.cells);
    EXPECT_EQ(platform.waits[42].cursorColumn, 79);
    EXPECT_EQ(promptRowAtLastWait(), question + std::string(39, 'X') + "_");
}

TEST_F(PathPromptTest, AnExtendedKeyIsTwoCharactersButOneTypedKey)
{
    platform.typeExtended(59);
    platform.type("\b\b\r");
    prompt();
    EXPECT_EQ(cellsText(platform.waits[1], 14, 39, 3), (Text{'\0', ';', '_'}));
    // One erase takes its second character and one cell; its first character,
    // code 0, stays, and nothing is left to erase.
    EXPECT_EQ(cellsText(platform.waits[2], 14, 39, 3), (Text{'\0', '_', ' '}));
    EXPECT_EQ(platform.waits[3].cells, platform.waits[2].cells);
    EXPECT_EQ(path, Text(1, '\0'));
}

TEST_F(PathPromptTest, AnExtendedKeyWhoseEchoOrMarkWouldReachColumn80IsRefused)
{
    struct Case {
        std::size_t typedBefore;
        bool accepted;
    };
    for (Case c : {Case{38, true}, Case{39, false}, Case{40, false}}) {
        path.clear();
        platform.waits.clear();
        console.placeCursor(14, 1);
        int bellsBefore = platform.bellCount();
        platform.type(std::string(c.typedBefore, 'x'));
        platform.typeExtended(60);
        platform.type("\r");
        prompt();
        std::string expected = std::string(c.typedBefore, 'X') + (c.accepted ? Text{'\0', '<'} : Text{});
        EXPECT_EQ(path, expected) << c.typedBefore;
        EXPECT_EQ(platform.bellCount() - bellsBefore, c.accepted ? 0 : 1) << c.typedBefore;
        EXPECT_EQ(platform.waits.back().cursorRow, 14) << c.typedBefore;
        EXPECT_EQ(platform.waits.back().cursorColumn, static_cast<int>(39 + expected.size())) << c.typedBefore;
    }
}

TEST_F(PathPromptTest, ControlKeysActAsTheirEchoButNeverLeaveTheMarkWhereItCannotBeErased)
{
    // A line feed echoes as a new line: the mark stands in column 1 of row 15.
    // Erasing there and moving the cursor left round to column 80 are refused.
    platform.type("a\n\b\x1d\r");
    prompt();
    EXPECT_EQ(path, "A\n");
    EXPECT_EQ(platform.bellCount(), 2);
    EXPECT_EQ(trimmedRow(platform.waits.back(), 15), "_");
    EXPECT_EQ(platform.waits.back().cursorRow, 15);
    EXPECT_EQ(platform.waits.back().cursorColumn, 1);
    EXPECT_EQ(console.cursorRow(), 16);
}

TEST_F(PathPromptTest, ABellKeyIsTakenIntoThePathAndRingsOnce)
{
    // Whether an echo fits is tried on a copy of the console, which shares the
    // platform: a bell written there would ring as well.
    platform.type("a\a\r");
    prompt();
    EXPECT_EQ(path, "A\a");
    EXPECT_EQ(platform.bellCount(), 1);
}

} // namespace
