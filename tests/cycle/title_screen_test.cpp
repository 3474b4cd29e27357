#include "cycle/title_screen.h"

#include <gtest/gtest.h>

#include "cycle/centre_column.h"
#include "support/failure_code.h"
#include "support/screen_text.h"
#include "support/scripted_platform.h"

namespace {

class TitleScreenTest : public ::testing::Test {
protected:
    ScriptedPlatform platform;
    Console console{platform};
    const Screen& screen() const { return console.screen(); }
};

TEST_F(TitleScreenTest, DrawsEveryLineInItsColumnsAndColour)
{
    struct Line {
        int row, column;
        std::string text;
        int colour;
    };
    const Line lines[] = {
        {1, 16, "Z O R V   F i l e   L i s t   C o n v e r t e r", 11},
        {3, 34, "Version 1.00", 13},
        {5, 24, "Written by the zorlx developers", 14},
        {8, 1, "WARNING!", 4},
        {8, 9, "  The original file must be from an unmodded ZORV 4.23 File listing!", 15},
        {9, 1, "If the original file has the extension of .BBS or .TMP, you will need to give it", 15},
        {10, 1, "a different extension.  Converted files will have .BBS extension, and will be", 15},
        {11, 1, "placed in the directory where the source file is.", 15},
        {12, 1, "Press 'ESC' to exit the program.", 9},
    };
    showTitleScreen(console);
    for (const Line& line : lines) {
        int length = static_cast<int>(line.text.size());
        EXPECT_EQ(cellsText(screen(), line.row, line.column, length), line.text) << "row " << line.row;
        EXPECT_EQ(foregroundAt(screen(), line.row, line.column), line.colour) << "row " << line.row;
        EXPECT_EQ(foregroundAt(screen(), line.row, line.column + length - 1), line.colour) << "row " << line.row;
    }
}

TEST_F(TitleScreenTest, LeavesTheOtherRowsEmptyAndTheCentredLinesAloneOnTheirRows)
{
    showTitleScreen(console);
    for (int row : {2, 4, 6, 7, 13, 14, 15, 24})
        EXPECT_EQ(trimmedRow(screen(), row), "") << "row " << row;
    EXPECT_EQ(trimmedRow(screen(), 1), std::string(15, ' ') + "Z O R V   F i l e   L i s t   C o n v e r t e r");
    EXPECT_EQ(trimmedRow(screen(), 3), std::string(33, ' ') + "Version 1.00");
    EXPECT_EQ(trimmedRow(screen(), 5), std::string(23, ' ') + "Written by the zorlx developers");
}

TEST_F(TitleScreenTest, LeavesTheCursorAtRow14InWhiteForThePrompt)
{
    showTitleScreen(console);
    EXPECT_EQ(console.cursorRow(), 14);
    EXPECT_EQ(console.cursorColumn(), 1);
    console.writeText("X");
    EXPECT_EQ(foregroundAt(screen(), 14, 1), 15);
}

TEST_F(TitleScreenTest, ClearsWhateverStoodOnTheScreenBeforeOnTheBlackBackground)
{
    console.setColour(14, 12);
    for (int row = 1; row <= 24; ++row) {
        console.placeCursor(row, 1);
        console.writeText(std::string(80, '#'));
    }
    console.setColour(15, 0);
    showTitleScreen(console);
    EXPECT_EQ(rowText(screen(), 20), std::string(80, ' '));
    EXPECT_EQ(screen().at(1, 16).attribute, 0x0B);
    EXPECT_EQ(screen().at(20, 80).attribute, 0x0F);
}

TEST_F(TitleScreenTest, CentringPutsTheTextAtFortyLessHalfItsLengthWithTiesToEven)
{
    struct Case {
        std::size_t length;
        int column;
    };
    for (Case c : {Case{47, 16}, Case{12, 34}, Case{25, 28}, Case{44, 18}, Case{23, 28}, Case{0, 40}, Case{77, 2},
                   Case{78, 1}, Case{1, 40}, Case{3, 38}}) {
        console.placeCursor(7, 60);
        std::string text(c.length, 'x');
        centreColumn(console, text);
        EXPECT_EQ(console.cursorColumn(), c.column) << c.length << " characters";
        EXPECT_EQ(console.cursorRow(), 7);
    }
}

TEST_F(TitleScreenTest, CentringATextTooLongForTheRowFailsWithIllegalFunctionCall)
{
    std::string text(79, 'x');
    console.placeCursor(7, 60);
    EXPECT_EQ(failureOf([&] { centreColumn(console, text); }), ErrorCode::illegalFunctionCall);
    EXPECT_EQ(console.cursorColumn(), 60);
}

} // namespace
