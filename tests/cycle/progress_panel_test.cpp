#include "cycle/progress_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/console_rig.h"
#include "support/failure_code.h"
#include "support/screen_text.h"
#include "support/scripted_platform.h"

namespace {

const std::string barCell = "\xB2";

std::string repeated(int count, const std::string& piece)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Row 4 as it reads after a fresh screen: bar cells from column 4, or "Not
// Available" at column 22, then "]" at 54 and the percentage.
std::string freshBarRow(int barLength, const std::string& percent)
{
    std::string row = "0%[";
    if (barLength < 0)
        row += std::string(18, ' ') + "Not Available" + std::string(19, ' ');
    else
        row += repeated(barLength, barCell) + std::string(static_cast<std::size_t>(50 - barLength), ' ');
    return row + "]" + percent;
}

// The screen as the type menu leaves it, the clock at 10:00 when the type was
// chosen, and a shutdown screen that ends the program.
struct PanelRig : ConsoleRig {
    ConversionCounters counters;
    CycleState state;
    ProgressPanel panel{console, counters, state, showShutdownScreen};

    PanelRig() { state.startTime = console.readClock(); }

    void update() { panel.update(); }
    void updateWithAreasDone(std::int64_t areasDone)
    {
        counters.areasDone = areasDone;
        update();
    }
};

class ProgressPanelTest : public ::testing::Test, protected PanelRig {};

TEST(ProgressPanelPercentage, IsCutFromTheRatiosTextFormAndSetsTheBar)
{
    struct Case {
        std::int64_t areasDone;
        std::int64_t progressTotal;
        const char* percent;
        int barLength; // -1: "Not Available" instead of a bar
    };
    const Case cases[] = {
        {0, 16, "0%", -1},     // 0
        {1, 4, "25%", 12},     // .25, 12.5 to even
        {1, 2, "50%", 25},     // .5 gets its second digit
        {1, 3, "33%", 16},     // .3333333, 16.5 to even
        {2, 3, "66%", 33},     // .6666667, cut not rounded
        {999, 1000, "99%", 50}, // .999, 49.5 to even
        {1, 20, "5%", 2},      // .05, 2.5 to even
        {3, 40, "7%", 4},      // .075, 3.5 to even
        {1, 30, "0%", -1},     // 3.333334E-02
        {1, 200, "0%", -1},    // .005
        {3, 30, "10%", 5},     // exactly .1
        {1, 1, "100%", 50},    // 1
        {3, 2, "100%", 50},    // 1.5
    };
    for (const Case& c : cases) {
        PanelRig rig;
        rig.counters.progressTotal = c.progressTotal;
        rig.updateWithAreasDone(c.areasDone);
        SCOPED_TRACE(std::to_string(c.areasDone) + "/" + std::to_string(c.progressTotal));
        EXPECT_EQ(rig.panel.percentText(), c.percent);
        EXPECT_EQ(rig.row(4), freshBarRow(c.barLength, c.percent));
    }
}

TEST_F(ProgressPanelTest, DrawsAConversionInTheCompilingPassInItsColoursAndLeavesTheCursorBelow)
{
    counters.areasFound = 8;
    counters.progressTotal = 16;
    counters.recordsRead = 1234;
    platform.setTime(10, 0, 12, 50);
    updateWithAreasDone(3);

    EXPECT_FLOAT_EQ(panel.progressRatio(), 0.1875f);
    EXPECT_EQ(rowText(console.screen(), 1).substr(0, 21), "Compiling...         ");
    EXPECT_EQ(row(2), "Reading record #1230 * Found 8 file areas * Record #0 finished.");
    EXPECT_EQ(colours(2, 1, 63), std::string(16, 'F') + "EEEE" + "DDD" + std::string(6, 'F') + "E" +
                                     std::string(11, 'F') + "DDD" + std::string(8, 'F') + "E" + std::string(10, 'F'));
    EXPECT_EQ(row(3), "Elapsed Time: 12 seconds.");
    EXPECT_EQ(colours(3, 1, 25), std::string(25, 'F'));
    EXPECT_EQ(row(4), freshBarRow(9, "18%"));
    EXPECT_EQ(colours(4, 1, 3), "44B");
    EXPECT_EQ(colours(4, 4, 9), std::string(9, '8'));
    EXPECT_EQ(colours(4, 54, 4), "B444");

    EXPECT_EQ(console.cursorRow(), 5);
    EXPECT_EQ(console.cursorColumn(), 1);
    console.writeText("X");
    EXPECT_EQ(foregroundAt(console.screen(), 5, 1), 15);
}

TEST_F(ProgressPanelTest, FirstUpdateOfACycleShowsPreTreatingZerosAndNotAvailable)
{
    update();
    EXPECT_EQ(row(1), "Pre-treating files...");
    EXPECT_EQ(row(2), "Reading record #0 * Found 0 file areas * Record #0 finished.");
    EXPECT_EQ(row(3), "Elapsed Time: 0 seconds.");
    EXPECT_EQ(row(4), freshBarRow(-1, "0%"));
    EXPECT_EQ(colours(4, 22, 13), std::string(13, 'B'));
    EXPECT_FALSE(panel.notAvailableErased());
}

TEST_F(ProgressPanelTest, RecordNumbersMoveInStepsOfTen)
{
    for (std::int64_t count = 1; count <= 25; ++count) {
        counters.recordsRead = count;
        counters.recordsConverted = count + 3;
        update();
        const std::int64_t shownRead = count / 10 * 10;
        const std::int64_t shownConverted = (count + 3) / 10 * 10;
        EXPECT_EQ(row(2), "Reading record #" + std::to_string(shownRead) + " * Found 0 file areas * Record #" +
                              std::to_string(shownConverted) + " finished.");
    }
}

TEST_F(ProgressPanelTest, FifteenAreasShowNothingUntilTheThirdBlockThenBlankNotAvailable)
{
    counters.areasFound = 15;
    counters.progressTotal = 30;
    update();
    for (std::int64_t done : {1, 2}) {
        updateWithAreasDone(done);
        EXPECT_EQ(panel.percentText(), "0%") << done;
        EXPECT_EQ(row(4), freshBarRow(-1, "0%")) << done;
    }
    EXPECT_EQ(row(1), "Compiling...");
    updateWithAreasDone(3);
    EXPECT_EQ(row(4), freshBarRow(5, "10%"));
    EXPECT_TRUE(panel.notAvailableErased());
}

TEST_F(ProgressPanelTest, ThirtyAreasLeaveARewrittenNotAvailableBesideTheGrowingBar)
{
    counters.areasFound = 30;
    counters.progressTotal = 60;
    updateWithAreasDone(3);
    EXPECT_EQ(row(4), freshBarRow(2, "5%"));

    const std::string notAvailableAgain =
        "0%[" + repeated(2, barCell) + std::string(16, ' ') + "Not Available" + std::string(19, ' ') + "]0%";
    for (std::int64_t done : {4, 5}) {
        updateWithAreasDone(done);
        EXPECT_EQ(row(4), notAvailableAgain) << done;
    }

    // 20%: ten cells, the text stays beyond them; 50%: 25 cells cover its
    // first seven characters.
    updateWithAreasDone(12);
    EXPECT_EQ(row(4), "0%[" + repeated(10, barCell) + std::string(8, ' ') + "Not Available" + std::string(19, ' ') +
                          "]20%");
    updateWithAreasDone(30);
    EXPECT_EQ(row(4), "0%[" + repeated(25, barCell) + "ilable" + std::string(19, ' ') + "]50%");
}

TEST_F(ProgressPanelTest, ShorterTextsLeaveTheEndOfLongerOnesStanding)
{
    counters.progressTotal = 2;
    updateWithAreasDone(2);
    EXPECT_EQ(row(4), freshBarRow(50, "100%"));
    counters.progressTotal = 60;
    updateWithAreasDone(3);
    // The 5% bar and percentage are written over the 100% ones.
    EXPECT_EQ(row(4), freshBarRow(50, "5%0%"));
}

TEST_F(ProgressPanelTest, EscapeGoesToTheShutdownScreenBeforeAnythingIsDrawn)
{
    update();
    const Screen before = console.screen();
    counters.recordsRead = 10;
    counters.areasDone = 1;
    platform.type("\x1b");
    EXPECT_THROW(update(), ProgramEnded);
    EXPECT_EQ(shutdownCalls, 1);
    EXPECT_TRUE(console.screen().cells == before.cells);
}

TEST_F(ProgressPanelTest, OtherKeysAreTakenOnePerUpdateAndDropped)
{
    update();
    const Screen quiet = console.screen();
    platform.type("a");
    platform.typeExtended(59);
    platform.typeExtended(27); // an extended key whose code happens to be 27
    platform.type("\x1b");
    for (int taken = 1; taken <= 3; ++taken) {
        update();
        EXPECT_EQ(platform.keysLeft(), static_cast<std::size_t>(4 - taken));
        EXPECT_TRUE(console.screen().cells == quiet.cells) << taken;
    }
    EXPECT_EQ(shutdownCalls, 0);
    EXPECT_THROW(update(), ProgramEnded);
    EXPECT_EQ(shutdownCalls, 1);
}

TEST(ProgressPanelElapsedTime, RunsOnAcrossMidnightAndPastNineHours)
{
    struct Case {
        TimeOfDay start, now;
        const char* shown;
    };
    const Case cases[] = {
        {{23, 50, 0, 0}, {0, 0, 5, 0}, "Elapsed Time: 605 seconds."},
        {{23, 59, 59, 99}, {0, 0, 0, 0}, "Elapsed Time: 0 seconds."},
        {{0, 0, 0, 0}, {10, 0, 0, 0}, "Elapsed Time: 36000 seconds."},
        {{10, 0, 0, 0}, {9, 59, 59, 0}, "Elapsed Time: 86399 seconds."},
    };
    for (const Case& c : cases) {
        PanelRig rig;
        rig.platform.setTime(c.start);
        rig.state.startTime = rig.console.readClock();
        rig.platform.setTime(c.now);
        EXPECT_EQ(failureOf([&] { rig.update(); }), std::nullopt) << c.shown;
        EXPECT_EQ(rig.row(3), c.shown);
    }
}

TEST_F(ProgressPanelTest, AShorterTimeLeavesTheEndOfTheLongerOne)
{
    platform.setTime(10, 0, 10);
    update();
    platform.setTime(10, 0, 9);
    state.startTime = console.readClock();
    update();
    EXPECT_EQ(row(3), "Elapsed Time: 0 seconds..");
}

TEST_F(ProgressPanelTest, NoTotalKeepsTheRatioAndShowsNotAvailable)
{
    counters.progressTotal = 2;
    updateWithAreasDone(1);
    counters.progressTotal = 0;
    counters.recordsConverted = 40;
    EXPECT_EQ(failureOf([&] { updateWithAreasDone(5); }), std::nullopt);
    EXPECT_EQ(panel.progressRatio(), 0.5f);
    EXPECT_EQ(panel.percentText(), "0%");
    EXPECT_EQ(row(1), "Compiling...");
    EXPECT_EQ(row(4), "0%[" + repeated(18, barCell) + "Not Available" + std::string(19, ' ') + "]0%%");
}

// The panel may leave rows as they stand only while nothing else has written
// over them: after another write it draws every row again, even when nothing
// it shows has changed.
TEST_F(ProgressPanelTest, DrawsEveryRowAgainAfterAnotherWriteThoughNothingChanged)
{
    counters.recordsRead = 20;
    update();
    const Screen drawn = console.screen();
    const std::function<void(Console&)> otherWrites[] = {
        [](Console& other) {
            other.placeCursor(2, 5);
            other.writeText("XX");
        },
        [](Console& other) { other.clearViewport(); },
    };
    for (const auto& write : otherWrites) {
        write(console);
        update();
        EXPECT_TRUE(console.screen().cells == drawn.cells) << row(2);
        EXPECT_EQ(console.cursorRow(), 5);
        EXPECT_EQ(console.cursorColumn(), 1);
    }
}

} // namespace
