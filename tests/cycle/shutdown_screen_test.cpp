#include "cycle/shutdown_screen.h"

#include <gtest/gtest.h>

#include "recording_platform.h"
#include "support/screen_text.h"

namespace {

class ShutdownScreenTest : public ::testing::Test {
protected:
    RecordingPlatform platform;
    Console console{platform};
    TextFile files;
    Program program{console, files};

    // Run the shutdown screen to its end; how the program ended.
    ProgramEnded end()
    {
        platform.type("x");
        try {
            showShutdownScreen(program);
        } catch (const ProgramEnded& ended) {
            return ended;
        }
        ADD_FAILURE() << "the shutdown screen returned";
        return {};
    }
    Screen shutDown() { return end().finalScreen; }
};

std::string boxLine(int left, const std::string& inside, int right)
{
    return std::string(1, static_cast<char>(left)) + inside + std::string(1, static_cast<char>(right));
}

TEST_F(ShutdownScreenTest, AfterEscItSaysSoCentredOnRow1)
{
    console.setColour(15, 0);
    Screen screen = shutDown();
    EXPECT_EQ(trimmedRow(screen, 1), std::string(17, ' ') + "ESC key was pressed!  Shutting down program.");
    EXPECT_EQ(foregroundAt(screen, 1, 18), 15);
}

TEST_F(ShutdownScreenTest, AfterAFailureItSaysTheProgramEndedInError)
{
    console.setColour(15, 0);
    program.errorFlag = 1;
    Screen screen = shutDown();
    EXPECT_EQ(trimmedRow(screen, 1), std::string(27, ' ') + "Program ended in error!");
}

TEST_F(ShutdownScreenTest, DrawsTheBoxOnRows8To15FromColumn5InYellowOnRed)
{
    console.setColour(15, 0);
    Screen screen = shutDown();
    std::string border(66, static_cast<char>(205));
    EXPECT_EQ(cellsText(screen, 8, 5, 68), boxLine(201, border, 187));
    EXPECT_EQ(cellsText(screen, 9, 5, 68),
              boxLine(186, std::string(20, ' ') + "ZORV File List Converter" + std::string(22, ' '), 186));
    EXPECT_EQ(cellsText(screen, 15, 5, 68), boxLine(200, border, 188));
    for (int row = 8; row <= 15; ++row) {
        EXPECT_EQ(screen.at(row, 5).attribute, 0x4E) << row;
        EXPECT_EQ(screen.at(row, 72).attribute, 0x4E) << row;
        EXPECT_EQ(screen.at(row, 4).attribute, 0x0F) << row;
        EXPECT_EQ(screen.at(row, 73).attribute, 0x0F) << row;
        EXPECT_EQ(cellsText(screen, row, 1, 4), "    ") << row;
        EXPECT_EQ(cellsText(screen, row, 73, 8), std::string(8, ' ')) << row;
    }
    for (int row : {2, 7, 16, 17})
        EXPECT_EQ(trimmedRow(screen, row), "") << row;
}

TEST_F(ShutdownScreenTest, EachCreditStandsAboutCentredInItsField)
{
    Screen screen = shutDown();
    for (int row = 10; row <= 14; ++row) {
        EXPECT_EQ(screen.at(row, 5).character, 186) << row;
        EXPECT_EQ(screen.at(row, 72).character, 186) << row;
        std::string field = cellsText(screen, row, 6, 66);
        std::size_t first = field.find_first_not_of(' ');
        std::size_t last = field.find_last_not_of(' ');
        ASSERT_NE(first, std::string::npos) << row;
        EXPECT_GE(first + 1, 22U) << field;
        EXPECT_LE(first + 1, 26U) << field;
        std::size_t blanksAfter = 65 - last;
        EXPECT_LE(blanksAfter > first ? blanksAfter - first : first - blanksAfter, 1U) << field;
    }
    EXPECT_EQ(trimmedRow(screen, 10).substr(4), boxLine(186, std::string(21, ' ') + "By the zorlx developers" +
                                                                 std::string(22, ' '), 186));
}

TEST_F(ShutdownScreenTest, WaitsForAKeyWithTheScreenCompleteAndTheCursorOnRow17InWhiteOnBlack)
{
    shutDown();
    ASSERT_EQ(platform.waits.size(), 1U);
    const Screen& waiting = platform.waits[0];
    EXPECT_EQ(waiting.at(8, 5).character, 201);
    EXPECT_EQ(waiting.cursorRow, 17);
    EXPECT_EQ(waiting.cursorColumn, 1);
    console.writeText("X");
    EXPECT_EQ(console.screen().at(17, 1).attribute, 0x0F);
}

TEST_F(ShutdownScreenTest, EndsWithStatusZeroAfterEscAndOneAfterTheErrorReport)
{
    EXPECT_EQ(end().status, 0);
    program.errorFlag = 1;
    EXPECT_EQ(end().status, 1);
}

} // namespace
