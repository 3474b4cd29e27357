#include "cycle/completion_report.h"
#include "cycle/progress_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/screen_text.h"
#include "support/scripted_platform.h"

namespace {

// Keeps the screen as it stood at every wait for a key, and lets the test
// move the clock while the report waits.
class WatchedPlatform : public ScriptedPlatform {
public:
    std::vector<Screen> screensAtWaits;
    std::function<void()> onWait;

    Text waitForKey(const Screen& screen) override
    {
        screensAtWaits.push_back(screen);
        if (onWait)
            onWait();
        return ScriptedPlatform::waitForKey(screen);
    }
};

// A cycle that has just finished its passes: the panel on rows 1 to 4, the
// cursor on row 5 in colour 15, the type chosen at 10:00.
class CompletionReportTest : public ::testing::Test {
protected:
    WatchedPlatform platform;
    Console console{platform};
    ConversionCounters counters;
    CycleState state;

    CompletionReportTest()
    {
        platform.setTime(10, 0, 0);
        state.startTime = console.readClock();
        state.companionName = "D:\\BOARD\\FILES.BBS";
        console.setColour(15);
        console.clearViewport();
        console.writeText("Compiling...         ", LineEnd::follows);
        console.writeText("panel row 2", LineEnd::follows);
        console.writeText("panel row 3", LineEnd::follows);
        console.writeText("panel row 4", LineEnd::follows);
    }

    void finishAfter(int seconds, int hundredths = 0)
    {
        platform.setTime(10, 0, seconds, hundredths);
        platform.type("ab");
        showCompletionReport(console, counters, state);
    }
    void takeExampleCounts()
    {
        counters.recordsRead = 2624;
        counters.recordsConverted = 624;
        counters.areasFound = 8;
    }
    std::string row(int number) const { return trimmedRow(console.screen(), number); }
    int colourAt(int row, int column) const { return foregroundAt(console.screen(), row, column); }
};

TEST_F(CompletionReportTest, AnnouncesTheEndUnderThePanelAndWaitsForAKey)
{
    finishAfter(42, 40);
    ASSERT_EQ(platform.screensAtWaits.size(), 2u);
    const Screen& announced = platform.screensAtWaits[0];
    EXPECT_EQ(trimmedRow(announced, 4), "panel row 4");
    EXPECT_EQ(trimmedRow(announced, 5), "Compilation complete!");
    EXPECT_EQ(foregroundOf(announced.at(5, 1).attribute), 15);
}

TEST_F(CompletionReportTest, ShowsEveryCountAndTheConvertedListingsNameInTheirColours)
{
    takeExampleCounts();
    finishAfter(42, 40);
    const std::vector<std::string> expected = {
        "Compilation Report:",
        "",
        "The file D:\\BOARD\\FILES.BBS has been created.",
        "A total of 2624 records were encountered.",
        "A total of 8 ZORV file areas were encountered.",
        "A total of 8 ZORV file areas were included into D:\\BOARD\\FILES.BBS.",
        "A total of 624 records were considered uploadable.",
        "A total of 624 records were included in D:\\BOARD\\FILES.BBS.",
        "Total Time: 42 seconds.",
    };
    for (int number = 1; number <= 25; ++number) {
        const std::size_t index = static_cast<std::size_t>(number - 1);
        EXPECT_EQ(row(number), index < expected.size() ? expected[index] : "") << "row " << number;
    }

    // Names in yellow, counts (with the blanks around them) in light red, the
    // rest in white.
    EXPECT_EQ(colourAt(3, 9), 15);
    EXPECT_EQ(colourAt(3, 10), 14);
    EXPECT_EQ(colourAt(3, 27), 14);
    EXPECT_EQ(colourAt(3, 28), 15);
    for (int column = 11; column <= 16; ++column)
        EXPECT_EQ(colourAt(4, column), 12) << column;
    EXPECT_EQ(colourAt(4, 17), 15);
    EXPECT_EQ(colourAt(6, 49), 14);
    EXPECT_EQ(colourAt(6, 67), 15);
    EXPECT_EQ(colourAt(8, 11), 12);
    EXPECT_EQ(colourAt(8, 41), 14);
    for (int column = 1; column <= 23; ++column)
        EXPECT_EQ(colourAt(9, column), 15) << column;

    EXPECT_EQ(console.cursorRow(), 10);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(CompletionReportTest, ClearsTheWholeScreenWhiteOnBlackRowTwentyFiveIncluded)
{
    console.setColour(14, 12);
    console.placeCursor(25, 1);
    console.writeText("row 25");
    console.placeCursor(5, 1);
    console.setColour(15);
    finishAfter(1);
    for (int number = 1; number <= 25; ++number)
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(backgroundOf(console.screen().at(number, column).attribute), 0) << number << "," << column;
    EXPECT_EQ(row(25), "");
    EXPECT_EQ(foregroundAt(console.screen(), 25, 80), 15);

    // The viewport stays rows 1 to 25: a line end on row 24 reaches row 25.
    console.placeCursor(24, 1);
    console.writeText("", LineEnd::follows);
    EXPECT_EQ(console.cursorRow(), 25);
}

// "The file " and the name leave 80 - 9 - length columns for the 18 of
// " has been created.": a 53-character name is the longest that keeps it on
// the row.
TEST_F(CompletionReportTest, ALongNameMovesTheRestOfItsRowDownWhole)
{
    for (std::size_t length : {52u, 53u, 54u}) {
        takeExampleCounts(); // the report before reset them
        const std::string name = "D:\\" + std::string(length - 9, 'D') + "\\A.BBS";
        ASSERT_EQ(name.size(), length);
        state.companionName = name;
        finishAfter(42);
        std::vector<std::string> expected = {"Compilation Report:", "", "The file " + name + " has been created."};
        if (length > 53) {
            expected.back() = "The file " + name;
            expected.push_back(" has been created.");
        }
        expected.insert(expected.end(), {
                                            "A total of 2624 records were encountered.",
                                            "A total of 8 ZORV file areas were encountered.",
                                            "A total of 8 ZORV file areas were included into",
                                            name + ".",
                                            "A total of 624 records were considered uploadable.",
                                            "A total of 624 records were included in",
                                            name + ".",
                                            "Total Time: 42 seconds.",
                                        });
        for (std::size_t index = 0; index < expected.size(); ++index)
            EXPECT_EQ(row(static_cast<int>(index + 1)), expected[index]) << length << ": row " << index + 1;
    }
}

TEST_F(CompletionReportTest, TotalTimeRoundsToEvenAndRunsOnAcrossMidnight)
{
    struct Case {
        TimeOfDay start, end;
        const char* shown;
    };
    const Case cases[] = {
        {{10, 0, 0, 0}, {10, 0, 12, 50}, "Total Time: 12 seconds."},
        {{10, 0, 0, 0}, {10, 0, 13, 50}, "Total Time: 14 seconds."},
        {{23, 59, 50, 0}, {0, 0, 2, 0}, "Total Time: 12 seconds."},
        {{0, 0, 0, 0}, {10, 0, 0, 0}, "Total Time: 36000 seconds."},
    };
    for (const Case& c : cases) {
        platform.setTime(c.start);
        state.startTime = console.readClock();
        platform.setTime(c.end);
        platform.type("ab");
        showCompletionReport(console, counters, state);
        EXPECT_EQ(row(9), c.shown);
    }
}

TEST_F(CompletionReportTest, TimeSpentWaitingIsNotCounted)
{
    platform.onWait = [this] { platform.setTime(11, 0, 0); };
    finishAfter(7);
    EXPECT_EQ(row(9), "Total Time: 7 seconds.");
}

TEST_F(CompletionReportTest, EmptyListingStillNamesTheConvertedFile)
{
    finishAfter(0);
    EXPECT_EQ(row(3), "The file D:\\BOARD\\FILES.BBS has been created.");
    EXPECT_EQ(row(5), "A total of 0 ZORV file areas were encountered.");
    EXPECT_EQ(row(7), "A total of 0 records were considered uploadable.");
}

TEST_F(CompletionReportTest, EscapeAtEitherWaitIsJustAKey)
{
    platform.type("\x1b\x1b");
    showCompletionReport(console, counters, state);
    EXPECT_EQ(platform.keysLeft(), 0u);
    EXPECT_EQ(row(1), "Compilation Report:");
}

TEST_F(CompletionReportTest, WaitsForASecondKeyAfterShowingTheReport)
{
    platform.type("a");
    EXPECT_THROW(showCompletionReport(console, counters, state), KeyScriptExhausted);
    ASSERT_EQ(platform.screensAtWaits.size(), 2u);
    EXPECT_EQ(trimmedRow(platform.screensAtWaits[1], 9), "Total Time: 0 seconds.");
}

TEST_F(CompletionReportTest, ResetsEveryCounter)
{
    counters = {2624, 8, 16, 16, 624};
    finishAfter(3);
    EXPECT_EQ(counters.recordsRead, 0);
    EXPECT_EQ(counters.areasFound, 0);
    EXPECT_EQ(counters.progressTotal, 0);
    EXPECT_EQ(counters.areasDone, 0);
    EXPECT_EQ(counters.recordsConverted, 0);
}

TEST_F(CompletionReportTest, NextCyclesFirstBarBlanksNotAvailableAgain)
{
    finishAfter(3);
    console.clearViewport();
    ProgressPanel panel(console, counters, state, [] { FAIL() << "no key was typed"; });
    panel.update();
    EXPECT_EQ(cellsText(console.screen(), 4, 22, 13), "Not Available");
    counters.progressTotal = 4;
    counters.areasDone = 1;
    panel.update();
    EXPECT_EQ(trimmedRow(console.screen(), 4), "0%[" + std::string(12, '\xB2') + std::string(38, ' ') + "]25%");
    EXPECT_TRUE(panel.notAvailableErased());
}

} // namespace
