#include "services/console/console.h"

#include <gtest/gtest.h>

#include "support/failure_code.h"
#include "support/screen_text.h"
#include "support/scripted_platform.h"

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    ScriptedPlatform platform;
    Console console{platform};

    const Screen& screen() const { return console.screen(); }
    std::uint8_t attributeAt(int row, int column) const { return screen().at(row, column).attribute; }
    void expectCursor(int row, int column) const
    {
        EXPECT_EQ(console.cursorRow(), row);
        EXPECT_EQ(console.cursorColumn(), column);
    }
    void fillRows(int first, int last)
    {
        for (int row = first; row <= last; ++row) {
            console.placeCursor(row, 1);
            console.writeText("row " + std::to_string(row));
        }
    }
};

TEST_F(ConsoleTest, StartsWithGreyOnBlackAndTheCursorHome)
{
    expectCursor(1, 1);
    console.writeText("X");
    EXPECT_EQ(attributeAt(1, 1), 0x07);
}

TEST_F(ConsoleTest, ColoursMakeTheAttributeAndHighBackgroundsDropToTheLowEight)
{
    struct Case {
        int foreground, background;
        std::uint8_t attribute;
    };
    for (Case c : {Case{14, 12, 0x4E}, Case{15, 0, 0x0F}, Case{31, 0, 0x8F}, Case{16, 9, 0x90}, Case{4, 7, 0x74}}) {
        console.setColour(c.foreground, c.background);
        console.placeCursor(1, 1);
        console.writeText("X");
        EXPECT_EQ(attributeAt(1, 1), c.attribute) << c.foreground << "/" << c.background;
    }
}

TEST_F(ConsoleTest, ForegroundAloneKeepsTheBackground)
{
    console.setColour(14, 12);
    console.setColour(15);
    console.writeText("X");
    EXPECT_EQ(attributeAt(1, 1), 0x4F);
}

TEST_F(ConsoleTest, ColoursOutOfRangeFailAndChangeNothing)
{
    console.setColour(14, 1);
    EXPECT_EQ(failureOf([&] { console.setColour(32); }), ErrorCode::illegalFunctionCall);
    EXPECT_EQ(failureOf([&] { console.setColour(14, 16); }), ErrorCode::illegalFunctionCall);
    EXPECT_EQ(failureOf([&] { console.setColour(-1, 0); }), ErrorCode::illegalFunctionCall);
    EXPECT_EQ(failureOf([&] { console.setColour(3, -1); }), ErrorCode::illegalFunctionCall);
    console.writeText("X");
    EXPECT_EQ(attributeAt(1, 1), 0x1E);
}

TEST_F(ConsoleTest, ClearingBlanksTheViewportInTheCurrentColours)
{
    fillRows(1, 25);
    console.setColour(15, 0);
    console.clearViewport();
    expectCursor(1, 1);
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(rowText(screen(), row), std::string(80, ' ')) << row;
        EXPECT_EQ(attributeAt(row, 80), 0x0F);
    }
    EXPECT_EQ(trimmedRow(screen(), 25), "row 25") << "row 25 lies outside the first viewport";
}

TEST_F(ConsoleTest, CursorPlacementAcceptsTheViewportAndRow25)
{
    console.placeCursor(25, 1);
    expectCursor(25, 1);
    console.placeCursor(3, 80);
    expectCursor(3, 80);
    console.placeCursor(std::nullopt, 22);
    expectCursor(3, 22);
    console.placeCursor(7, std::nullopt);
    expectCursor(7, 22);
}

TEST_F(ConsoleTest, CursorPlacementOutsideTheScreenFailsAndChangesNothing)
{
    console.placeCursor(5, 6);
    for (const auto& place : {std::pair{26, 1}, {0, 1}, {1, 0}, {1, 81}, {-3, 5}}) {
        EXPECT_EQ(failureOf([&] { console.placeCursor(place.first, place.second); }), ErrorCode::illegalFunctionCall)
            << place.first << "," << place.second;
        expectCursor(5, 6);
    }
    EXPECT_EQ(failureOf([&] { console.placeCursor(std::nullopt, 0); }), ErrorCode::illegalFunctionCall);
}

TEST_F(ConsoleTest, A80CharacterRowFollowedByALineEndMovesDownOneRow)
{
    console.writeText(std::string(80, 'A'), LineEnd::follows);
    expectCursor(2, 1);
    console.writeText("B");
    EXPECT_EQ(trimmedRow(screen(), 2), "B");
}

TEST_F(ConsoleTest, TheDeferredWrapPositionReportsTheNextRowAndColumn1)
{
    console.placeCursor(10, 80);
    console.writeText("Z");
    expectCursor(11, 1);
    EXPECT_EQ(screen().cursorRow, 10) << "the visible cursor stays on the written row";
    EXPECT_EQ(failureOf([&] { console.placeCursor(console.cursorRow(), console.cursorColumn() - 1); }),
              ErrorCode::illegalFunctionCall);

    console.placeCursor(24, 80);
    console.writeText("Z");
    expectCursor(24, 1);
    console.placeCursor(25, 80);
    console.writeText("Z");
    expectCursor(24, 1); // row 25 outside the viewport reports the viewport's bottom row
}

TEST_F(ConsoleTest, ATextThatDoesNotFitTheRowMovesWholeToTheNextRow)
{
    console.placeCursor(3, 70);
    console.writeText(" has been created.");
    EXPECT_EQ(trimmedRow(screen(), 3), "");
    EXPECT_EQ(trimmedRow(screen(), 4), " has been created.");
    expectCursor(4, 19);
}

TEST_F(ConsoleTest, ATextExactlyFillingTheRestOfTheRowStaysOnIt)
{
    console.placeCursor(3, 71);
    console.writeText("0123456789");
    EXPECT_EQ(cellsText(screen(), 3, 71, 10), "0123456789");
    expectCursor(4, 1);
}

TEST_F(ConsoleTest, ALongTextFromColumn1IsSplitAcrossRows)
{
    console.placeCursor(5, 1);
    console.writeText(std::string(100, 'L'));
    EXPECT_EQ(rowText(screen(), 5), std::string(80, 'L'));
    EXPECT_EQ(trimmedRow(screen(), 6), std::string(20, 'L'));
    expectCursor(6, 21);
}

TEST_F(ConsoleTest, AnEmptyTextNeverMovesTheCursorButItsLineEndDoes)
{
    console.placeCursor(4, 80);
    console.writeText("Q");
    console.writeText("");
    EXPECT_EQ(screen().cursorColumn, deferredWrapColumn);
    console.writeText("", LineEnd::follows);
    expectCursor(5, 1);
}

TEST_F(ConsoleTest, ALineEndOnTheBottomRowScrollsOnlyTheViewport)
{
    fillRows(1, 25);
    console.setColour(7, 1);
    console.placeCursor(24, 1);
    console.writeText("", LineEnd::follows);
    expectCursor(24, 1);
    EXPECT_EQ(trimmedRow(screen(), 1), "row 2");
    EXPECT_EQ(trimmedRow(screen(), 23), "row 24");
    EXPECT_EQ(rowText(screen(), 24), std::string(80, ' '));
    EXPECT_EQ(attributeAt(24, 1), 0x17) << "the new row takes the current attribute";
    EXPECT_EQ(trimmedRow(screen(), 25), "row 25");
}

TEST_F(ConsoleTest, ALineEndOnRow25BelowTheViewportScrollsTheViewport)
{
    fillRows(1, 25);
    console.placeCursor(25, 1);
    console.writeText("", LineEnd::follows);
    expectCursor(24, 1);
    EXPECT_EQ(trimmedRow(screen(), 1), "row 2");
    EXPECT_EQ(trimmedRow(screen(), 25), "row 25");
}

TEST_F(ConsoleTest, AfterTheResetTheViewportTakesRow25)
{
    fillRows(1, 25);
    console.resetViewport();
    expectCursor(1, 1);
    EXPECT_EQ(trimmedRow(screen(), 1), "row 1") << "the reset leaves the content alone";
    console.placeCursor(24, 1);
    console.writeText("", LineEnd::follows);
    expectCursor(25, 1);
    console.writeText("", LineEnd::follows);
    expectCursor(25, 1);
    EXPECT_EQ(trimmedRow(screen(), 1), "row 2");
    EXPECT_EQ(trimmedRow(screen(), 24), "row 25");
    console.clearViewport();
    EXPECT_EQ(rowText(screen(), 25), std::string(80, ' '));
}

TEST_F(ConsoleTest, WritingBlanksTakesTheCountModulo80)
{
    struct Case {
        int count;
        int columnAfter;
    };
    for (Case c : {Case{13, 35}, Case{93, 35}, Case{0, 22}, Case{-1, 22}, Case{80, 22}}) {
        console.placeCursor(2, 1);
        console.writeText(std::string(80, 'x'));
        console.placeCursor(2, 22);
        console.writeBlanks(c.count);
        EXPECT_EQ(console.cursorColumn(), c.columnAfter) << c.count;
        EXPECT_EQ(cellsText(screen(), 2, 22, c.columnAfter - 22), std::string(static_cast<std::size_t>(c.columnAfter - 22), ' '));
        EXPECT_EQ(screen().at(2, c.columnAfter).character, 'x') << c.count;
    }
}

TEST_F(ConsoleTest, BytesWithoutAControlMeaningShowTheirGlyphs)
{
    std::string glyphs = {'\x00', '\x01', '\x06', '\x08', '\x0E', '\x1B', '\x7F', '\xDB', '\xFF'};
    console.writeText(glyphs);
    EXPECT_EQ(cellsText(screen(), 1, 1, static_cast<int>(glyphs.size())), glyphs);
}

TEST_F(ConsoleTest, TheBellSoundsWithoutMovingTheCursor)
{
    console.writeText("a\ab");
    EXPECT_EQ(platform.bellCount(), 1);
    EXPECT_EQ(trimmedRow(screen(), 1), "ab");
}

struct ControlCase {
    const char* name;
    int row, column; // where the cursor stands before the code
    char code;
    int rowAfter, columnAfter; // screen cursor afterwards (81: deferred wrap)
};

class ConsoleControlCodes : public ConsoleTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ConsoleControlCodes, MoveTheCursorAsTheyShould)
{
    const ControlCase& c = GetParam();
    console.placeCursor(c.row, c.column);
    console.writeText(std::string(1, c.code));
    EXPECT_EQ(screen().cursorRow, c.rowAfter);
    EXPECT_EQ(screen().cursorColumn, c.columnAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleControlCodes,
    ::testing::Values(ControlCase{"TabFromColumn1", 3, 1, '\t', 3, 9}, ControlCase{"TabFromAStop", 3, 9, '\t', 3, 17},
                      ControlCase{"TabNearTheEnd", 3, 75, '\t', 3, 81}, ControlCase{"LineFeed", 3, 40, '\n', 4, 1},
                      ControlCase{"CarriageReturn", 3, 40, '\r', 4, 1}, ControlCase{"Home", 9, 40, '\v', 1, 1},
                      ControlCase{"Right", 3, 40, '\x1C', 3, 41}, ControlCase{"RightFromColumn80", 3, 80, '\x1C', 4, 1},
                      ControlCase{"RightOnTheBottomRow", 24, 80, '\x1C', 24, 80},
                      ControlCase{"Left", 3, 40, '\x1D', 3, 39}, ControlCase{"LeftFromColumn1", 3, 1, '\x1D', 2, 80},
                      ControlCase{"LeftOnTheTopRow", 1, 1, '\x1D', 1, 1}, ControlCase{"Up", 3, 40, '\x1E', 2, 40},
                      ControlCase{"UpOnTheTopRow", 1, 40, '\x1E', 1, 40}, ControlCase{"Down", 3, 40, '\x1F', 4, 40},
                      ControlCase{"DownOnTheBottomRow", 24, 40, '\x1F', 24, 40},
                      ControlCase{"UpBelowTheViewport", 25, 40, '\x1E', 25, 40},
                      ControlCase{"DownBelowTheViewport", 25, 40, '\x1F', 25, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, ATabWritesBlanksOverWhatStoodThere)
{
    console.writeText("abcdefghij");
    console.placeCursor(1, 3);
    console.writeText("\t");
    EXPECT_EQ(trimmedRow(screen(), 1), "ab      ij");
}

TEST_F(ConsoleTest, AFormFeedClearsTheViewport)
{
    fillRows(1, 3);
    console.placeCursor(3, 10);
    console.writeText("\fX");
    EXPECT_EQ(trimmedRow(screen(), 1), "X");
    EXPECT_EQ(trimmedRow(screen(), 3), "");
}

TEST_F(ConsoleTest, KeysComeOutOncePerPollInTypingOrder)
{
    EXPECT_EQ(console.pollKey(), "");
    platform.type("a");
    platform.typeExtended(59);
    EXPECT_EQ(console.pollKey(), "a");
    EXPECT_EQ(console.pollKey(), std::string({'\0', '\x3B'}));
    EXPECT_EQ(console.pollKey(), "");
}

TEST_F(ConsoleTest, TheClockGivesSecondsSinceMidnightInHundredths)
{
    struct Case {
        int hours, minutes, seconds, hundredths;
        float expected;
    };
    for (Case c : {Case{0, 0, 0, 0, 0.0f}, Case{23, 59, 59, 99, 86399.99f}, Case{12, 34, 56, 78, 45296.78f},
                   Case{0, 0, 12, 50, 12.5f}}) {
        platform.setTime(c.hours, c.minutes, c.seconds, c.hundredths);
        EXPECT_EQ(console.readClock(), c.expected) << c.hours << ":" << c.minutes << ":" << c.seconds;
    }
}

TEST_F(ConsoleTest, EndingTheProgramHandsTheScreenToThePlatform)
{
    console.writeText("bye");
    try {
        console.endProgram();
        FAIL() << "endProgram returned";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.finalScreen.at(1, 1).character, 'b');
    }
}

} // namespace
