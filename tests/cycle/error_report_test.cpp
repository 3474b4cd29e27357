#include "cycle/error_report.h"

#include <gtest/gtest.h>

#include <vector>

#include "recording_platform.h"
#include "support/screen_text.h"

namespace {

class ErrorReportTest : public ::testing::Test {
protected:
    RecordingPlatform platform;
    Console console{platform};
    TextFile files;
    Program program{console, files};

    // Report the failure and answer both waits; the screens at the waits.
    void report(ErrorCode code)
    {
        platform.type("xy");
        EXPECT_THROW(reportFailure(program, code), ProgramEnded);
    }
};

TEST_F(ErrorReportTest, WritesTheLinesOfTheCodeThenTheCodeItself)
{
    struct Case {
        int code;
        std::vector<std::string> lines;
    };
    const std::string fullDisk1 = "I'm sorry, but nothing can be saved because the disk is FULL.  Either";
    const std::string fullDisk2 = "delete information off of the disk, or put in a new disk.  Thank-you.";
    const Case cases[] = {
        {53, {"A 'File not Found' error has occured."}},
        {5, {"An 'Illegal function call' has occured."}},
        {76, {"An error has occured.  The PATH specified was not found."}},
        {71, {"Please insert a DISK and try again"}},
        {61, {fullDisk1, fullDisk2}},
        {67, {fullDisk1, fullDisk2}},
        {27,
         {"You have tried to print something.  This error has occured because the",
          "printer was out of paper.  Please fill the printer with paper and try", "again.  Thank-you."}},
        {68,
         {"You have tried to use a device is not available.  Connect the devise",
          "and try again.  This error most commonly happens when the printer is", "not hooked up."}},
        {15, {"Please notify the writer of this program, so that he can make corrections."}},
        {0, {"Please notify the writer of this program, so that he can make corrections."}},
        {1, {"A 'NEXT without FOR' error has occured."}},
        {11, {"A 'Division be zero' error has occured."}},
        {58, {"A 'File already exists' error has occured."}},
    };
    for (const Case& c : cases) {
        platform.waits.clear();
        program.errorFlag = 0;
        report(static_cast<ErrorCode>(c.code));
        ASSERT_EQ(platform.waits.size(), 2U) << c.code;
        const Screen& shown = platform.waits[0];
        int row = 1;
        for (const std::string& line : c.lines)
            EXPECT_EQ(trimmedRow(shown, row++), line) << c.code;
        std::string digits = std::to_string(c.code);
        EXPECT_EQ(cellsText(shown, row, 1, static_cast<int>(13 + digits.size())), "Error code: " + digits + " ")
            << c.code;
        EXPECT_EQ(trimmedRow(shown, row + 1), "") << c.code;
    }
}

TEST_F(ErrorReportTest, ClearsTheScreenAndWritesInWhite)
{
    console.setColour(11);
    console.writeText("an earlier screen");
    report(ErrorCode::fileNotFound);
    const Screen& shown = platform.waits[0];
    EXPECT_EQ(foregroundAt(shown, 1, 1), 15);
    EXPECT_EQ(foregroundAt(shown, 2, 13), 15);
    EXPECT_EQ(trimmedRow(shown, 3), "");
}

TEST_F(ErrorReportTest, WaitsForAKeyThenShowsTheShutdownScreenForAnError)
{
    report(ErrorCode::fileNotFound);
    EXPECT_EQ(program.errorFlag, 1);
    ASSERT_EQ(platform.waits.size(), 2U);
    EXPECT_EQ(trimmedRow(platform.waits[1], 1), std::string(27, ' ') + "Program ended in error!");
    EXPECT_EQ(trimmedRow(platform.waits[1], 2), "");
    EXPECT_EQ(platform.keysLeft(), 0U);
}

} // namespace
