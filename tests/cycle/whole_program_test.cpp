#include "cycle/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "recording_platform.h"
#include "support/file_lines.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace {

const std::string& rule = ruleBytes;
const std::string question = "What is the complete path & filename? ";
const std::string programName = "Z O R V   F i l e   L i s t   C o n v e r t e r";

// Two types: one for listings with area headers ("File Area") and the dot at
// column 10, one plain list without areas and the dot at column 9.
const std::string configuration = crlfLines({
    "; types for the tests",
    "Standard listing",
    "10",
    "2",
    "34",
    "9",
    "File Area",
    "; no areas",
    "Plain list",
    "9",
    "1",
    "14",
    "0",
    "",
});

const std::string listing = crlfLines({
    "                    Files available for download",
    "  File Area  1 : Utilities",
    " README  .TXT    1234  01-02-93  Read this first",
    " ------------  ------  --------  ----------",
    " DISKCAT8.ZIP  489505  04-05-92  disk cataloguer",
    "  File Area  2 : Games",
    " CHESS12 .EXE   99999  05-05-93     chess with book  ",
});

const std::string convertedListing = crlfLines({
    rule,
    "  File Area  1 : Utilities",
    rule,
    "README.TXT Read this first",
    "DISKCAT8.ZIP disk cataloguer",
    rule,
    "  File Area  2 : Games",
    rule,
    "CHESS12.EXE chess with book  ",
});

bool shows(const Screen& screen, int row, std::string_view text)
{
    return rowText(screen, row).find(text) != std::string::npos;
}

// One run of the program, tied together as main does: the files are closed
// on the way out.
struct ProgramRun {
    RecordingPlatform platform;
    Console console{platform};
    TextFile files;

    ProgramRun()
    {
        platform.setTime(10, 0, 0);
        platform.beforeLeaving = [this] { files.closeAllFiles(); };
    }

    // Run the program on the keys typed so far until it ends; the screen it
    // leaves.
    Screen run()
    {
        try {
            runProgram(console, files);
        } catch (const ProgramEnded& ended) {
            return ended.finalScreen;
        }
        ADD_FAILURE() << "the program did not end";
        return {};
    }

    // The screen of the error report: the wait just before the shutdown's.
    const Screen& errorReport() const { return platform.waits.at(platform.waits.size() - 2); }
};

class WholeProgramTest : public ::testing::Test, protected ProgramRun {
protected:
    TempDir dir;

    void withListingAndConfiguration(const std::string& listingName = "FILES.LST")
    {
        dir.write(listingName, listing);
        dir.write("ZORLX.CFG", configuration);
    }

    // Queue keys for the completion report and after it. The panel takes one
    // waiting key per line read, so the first of them stays out of its sight
    // (and the others queue behind it) until a wait takes it.
    void typeAfterThePasses(std::string_view keys)
    {
        platform.typeAfterPolls(1'000'000, keys.substr(0, 1));
        platform.type(keys.substr(1));
    }

    // The index of the first wait, from `from` on, at which the program waited
    // for a key with the text on the row; the count of waits when none did.
    std::size_t waitIndexShowing(int row, std::string_view text, std::size_t from = 0) const
    {
        for (std::size_t wait = from; wait < platform.waits.size(); ++wait)
            if (shows(platform.waits[wait], row, text))
                return wait;
        ADD_FAILURE() << "no wait showed \"" << text << "\" on row " << row;
        return platform.waits.size();
    }

    // The screen at that wait, or a blank one when there was none.
    const Screen& waitShowing(int row, std::string_view text, std::size_t from = 0) const
    {
        static const Screen none{};
        std::size_t wait = waitIndexShowing(row, text, from);
        return wait < platform.waits.size() ? platform.waits[wait] : none;
    }

    void expectFailure(int code, std::string_view message)
    {
        Screen last = run();
        EXPECT_EQ(trimmedRow(errorReport(), 1), message) << code;
        EXPECT_EQ(trimmedRow(errorReport(), 2), "Error code: " + std::to_string(code)) << code;
        EXPECT_EQ(trimmedRow(last, 1), std::string(27, ' ') + "Program ended in error!") << code;
        EXPECT_EQ(platform.keysLeft(), 0U);
    }
};

TEST_F(WholeProgramTest, ConvertsAListingThroughEveryScreenAndEndsOnEsc)
{
    withListingAndConfiguration();
    platform.type("files.lst\r1");
    typeAfterThePasses("xy\x1bz");
    platform.onPoll = [this] { platform.setTime(10, 0, 12, 50); };
    Screen last = run();

    const Screen& title = platform.waits.front();
    EXPECT_EQ(cellsText(title, 1, 16, 47), programName);
    EXPECT_EQ(trimmedRow(title, 12), "Press 'ESC' to exit the program.");
    EXPECT_EQ(trimmedRow(title, 14), question + "_");

    EXPECT_EQ(trimmedRow(waitShowing(14, "FILES.LST"), 14), question + "FILES.LST_");

    const Screen& menu = waitShowing(23, "Which type of File Listing do you have?");
    EXPECT_EQ(trimmedRow(menu, 1), "Type: 1 Standard listing");
    EXPECT_EQ(trimmedRow(menu, 2), "Type: 2 Plain list");

    // The first poll comes before the first panel is drawn.
    ASSERT_GE(platform.polls.size(), 2U);
    const Screen& firstPanel = platform.polls[1];
    EXPECT_EQ(trimmedRow(firstPanel, 1), "Pre-treating files...");
    EXPECT_EQ(trimmedRow(firstPanel, 2), "Reading record #0 * Found 0 file areas * Record #0 finished.");
    EXPECT_EQ(trimmedRow(firstPanel, 3), "Elapsed Time: 12 seconds.");
    EXPECT_EQ(cellsText(firstPanel, 4, 1, 3), "0%[");
    EXPECT_EQ(cellsText(firstPanel, 4, 22, 13), "Not Available");
    EXPECT_EQ(cellsText(firstPanel, 4, 54, 3), "]0%");

    const Screen& lastPanel = waitShowing(5, "Compilation complete!");
    EXPECT_EQ(trimmedRow(lastPanel, 1), "Compiling...");
    EXPECT_EQ(trimmedRow(lastPanel, 2), "Reading record #20 * Found 2 file areas * Record #0 finished.");
    EXPECT_EQ(trimmedRow(lastPanel, 4), "0%[" + std::string(50, static_cast<char>(178)) + "]100%");

    const Screen& report = waitShowing(1, "Compilation Report:");
    const char* const reportRows[] = {
        "Compilation Report:",
        "",
        "The file FILES.BBS has been created.",
        "A total of 23 records were encountered.",
        "A total of 2 ZORV file areas were encountered.",
        "A total of 2 ZORV file areas were included into FILES.BBS.",
        "A total of 9 records were considered uploadable.",
        "A total of 9 records were included in FILES.BBS.",
        "Total Time: 12 seconds.",
    };
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(trimmedRow(report, row), reportRows[row - 1]) << row;

    EXPECT_EQ(trimmedRow(last, 1), std::string(17, ' ') + "ESC key was pressed!  Shutting down program.");
    EXPECT_EQ(last.at(8, 5).character, 201);
    EXPECT_EQ(platform.keysLeft(), 0U);

    EXPECT_EQ(dir.read("FILES.BBS"), convertedListing);
    EXPECT_FALSE(dir.exists("FILES.TMP"));
    EXPECT_EQ(dir.read("FILES.LST"), listing);
}

TEST_F(WholeProgramTest, ASecondCycleStartsOnAFullyClearedTitleWithTheCountersAtZero)
{
    withListingAndConfiguration();
    dir.write("PLAIN.LST", crlfLines({"NOTES   .TXT  notes", "junk", "GAME    .ZIP  a game"}));
    platform.type("FILES.LST\r1");
    typeAfterThePasses("xyPLAIN.LST\r2");
    typeAfterThePasses("xy\x1bz");
    run();

    std::size_t secondTitle = waitIndexShowing(14, question + "_", 1);
    ASSERT_LT(secondTitle, platform.waits.size());
    const Screen& first = platform.waits.front();
    const Screen& second = platform.waits[secondTitle];
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(rowText(second, row), rowText(first, row)) << row;

    const Screen& secondReport = waitShowing(3, "PLAIN.BBS", secondTitle);
    EXPECT_EQ(trimmedRow(secondReport, 4), "A total of 5 records were encountered.");
    EXPECT_EQ(trimmedRow(secondReport, 5), "A total of 0 ZORV file areas were encountered.");
    EXPECT_EQ(trimmedRow(secondReport, 7), "A total of 2 records were considered uploadable.");
    EXPECT_EQ(dir.read("PLAIN.BBS"), crlfLines({"NOTES.TXT notes", "GAME.ZIP a game"}));
    EXPECT_EQ(dir.read("FILES.BBS"), convertedListing);
    EXPECT_FALSE(dir.exists("PLAIN.TMP"));
}

TEST_F(WholeProgramTest, AnEmptyPathGetsTheRetryMessageAndAnyKeyEvenEscStartsAgain)
{
    platform.type("\r\x1b\x1bz");
    Screen last = run();
    const Screen& retry = waitShowing(15, "Sorry");
    EXPECT_EQ(rowText(retry, 14), question + std::string(42, ' '));
    EXPECT_EQ(trimmedRow(retry, 15), "Sorry, the path you supplied is invalid.  Please try again.");
    EXPECT_EQ(foregroundAt(retry, 15, 1), 15);
    EXPECT_EQ(trimmedRow(platform.waits.at(2), 14), question + "_");
    EXPECT_EQ(trimmedRow(platform.waits.at(2), 15), "");
    EXPECT_EQ(trimmedRow(last, 1), std::string(17, ' ') + "ESC key was pressed!  Shutting down program.");
}

TEST_F(WholeProgramTest, EscAtTheMenuLeavesTheIntermediateFileEmptyAndTheListingUntouched)
{
    withListingAndConfiguration();
    platform.type("FILES.LST\r9\x1bz");
    Screen last = run();
    EXPECT_EQ(trimmedRow(last, 1), std::string(17, ' ') + "ESC key was pressed!  Shutting down program.");
    EXPECT_EQ(dir.read("FILES.TMP"), "");
    EXPECT_FALSE(dir.exists("FILES.BBS"));
    EXPECT_EQ(dir.read("FILES.LST"), listing);
}

TEST_F(WholeProgramTest, EscDuringThePassesStopsThemWithTheFilesAsFarAsWritten)
{
    // Polls 1-7 come from the area count, 8 before the extraction, 9-15 one
    // per listing line, 16-24 one per line read back.
    struct Case {
        int escAtPoll;
        std::string intermediate;
        std::string converted; // empty: no converted listing
    };
    const Case cases[] = {
        {3, "", ""},
        {11, crlfLines({rule, "\xFB  File Area  1 : Utilities", rule}), ""},
        {18, crlfLines({rule, "\xFB  File Area  1 : Utilities", rule, " README  .TXT    1234  01-02-93  Read this first",
                        " DISKCAT8.ZIP  489505  04-05-92  disk cataloguer", rule, "\xFB  File Area  2 : Games", rule,
                        " CHESS12 .EXE   99999  05-05-93     chess with book  "}),
         crlfLines({rule, "  File Area  1 : Utilities"})},
    };
    for (const Case& c : cases) {
        TempDir caseDir;
        ProgramRun caseRun;
        caseDir.write("FILES.LST", listing);
        caseDir.write("ZORLX.CFG", configuration);
        caseRun.platform.type("FILES.LST\r1");
        caseRun.platform.typeAfterPolls(c.escAtPoll, "\x1b");
        caseRun.platform.type("z");
        caseRun.run();
        EXPECT_EQ(caseRun.platform.pollCount(), c.escAtPoll);
        EXPECT_TRUE(shows(caseRun.platform.waits.back(), 1, "ESC key was pressed!")) << c.escAtPoll;
        EXPECT_EQ(caseDir.read("FILES.TMP"), c.intermediate) << c.escAtPoll;
        EXPECT_EQ(caseDir.exists("FILES.BBS"), !c.converted.empty()) << c.escAtPoll;
        if (!c.converted.empty()) {
            EXPECT_EQ(caseDir.read("FILES.BBS"), c.converted) << c.escAtPoll;
        }
        EXPECT_EQ(caseDir.read("FILES.LST"), listing);
    }
}

TEST_F(WholeProgramTest, AFullDiskWhileTheShutdownClosesTheFilesEndsTheProgramWithoutASecondReport)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full to stand for a full disk";
    withListingAndConfiguration();
    std::filesystem::create_symlink("/dev/full", dir.path() / "FILES.TMP");
    // Polls 1-7 count the areas; by poll 11 an area block waits in the
    // intermediate file's buffer, to be written when the files are closed.
    platform.type("FILES.LST\r1");
    platform.typeAfterPolls(11, "\x1b");
    platform.type("z");
    Screen last = run();
    EXPECT_EQ(trimmedRow(last, 1), std::string(17, ' ') + "ESC key was pressed!  Shutting down program.");
    EXPECT_FALSE(shows(platform.waits.back(), 1, "Program ended in error!"));
    EXPECT_EQ(platform.keysLeft(), 0U);
    EXPECT_EQ(dir.read("FILES.LST"), listing);
}

TEST_F(WholeProgramTest, AMissingListingFailsWith53AndCreatesNothing)
{
    dir.write("ZORLX.CFG", configuration);
    platform.type("NOFILE.LST\rxy");
    expectFailure(53, "A 'File not Found' error has occured.");
    EXPECT_FALSE(dir.exists("NOFILE.TMP"));
}

TEST_F(WholeProgramTest, AMissingConfigurationFailsWith53AfterTheIntermediateFileIsCreated)
{
    dir.write("FILES.LST", listing);
    platform.type("FILES.LST\rxy");
    expectFailure(53, "A 'File not Found' error has occured.");
    EXPECT_EQ(dir.read("FILES.TMP"), "");
}

TEST_F(WholeProgramTest, PathsTheFileServiceRefusesFailWithTheirCodes)
{
    struct Case {
        std::string path;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"NODIR\\FILES.LST", 76, "An error has occured.  The PATH specified was not found."},
        {"FILES+.LST", 64, "A 'Bad file name' error has occured."},
        {"FILES.LST.OLD", 64, "A 'Bad file name' error has occured."},
        {"Q:FILES.LST", 68, "You have tried to use a device is not available.  Connect the devise"},
    };
    withListingAndConfiguration();
    for (const Case& c : cases) {
        ProgramRun caseRun;
        caseRun.platform.type(c.path + "\rxy");
        caseRun.run();
        const Screen& report = caseRun.errorReport();
        EXPECT_EQ(trimmedRow(report, 1), c.message) << c.path;
        EXPECT_TRUE(shows(report, c.code == 68 ? 4 : 2, "Error code: " + std::to_string(c.code) + " ")) << c.path;
        EXPECT_FALSE(dir.exists("FILES.TMP")) << c.path;
    }
}

TEST_F(WholeProgramTest, AListingWithTheIntermediateFilesNameFailsWith55AndStaysWhole)
{
    withListingAndConfiguration("FILES.TMP");
    platform.type("FILES.TMP\rxy");
    expectFailure(55, "A 'File already open' error has occured.");
    EXPECT_EQ(dir.read("FILES.TMP"), listing);
}

TEST_F(WholeProgramTest, AnIntermediateFileThatIsALinkToTheListingFailsWith55)
{
    withListingAndConfiguration();
    std::filesystem::create_symlink("FILES.LST", dir.path() / "FILES.TMP");
    platform.type("FILES.LST\rxy");
    expectFailure(55, "A 'File already open' error has occured.");
    EXPECT_EQ(dir.read("FILES.LST"), listing);
}

TEST_F(WholeProgramTest, AListingTheConvertedListingWouldReplaceIsRefusedWith58BeforeAnythingIsCreated)
{
    struct Case {
        std::string description;
        std::function<void(const TempDir&)> makeFiles;
        std::string path;
        std::string listingName;
    };
    const Case cases[] = {
        {"a .BBS listing", [](const TempDir& d) { d.write("FILES.BBS", listing); }, "FILES.BBS", "FILES.BBS"},
        {"a .BBS link to the listing",
         [](const TempDir& d) {
             d.write("FILES.LST", listing);
             std::filesystem::create_symlink("FILES.LST", d.path() / "FILES.BBS");
         },
         "FILES.LST", "FILES.LST"},
        {"a listing that is a link to the .BBS name",
         [](const TempDir& d) {
             d.write("FILES.BBS", listing);
             std::filesystem::create_symlink("FILES.BBS", d.path() / "FILES.LST");
         },
         "FILES.LST", "FILES.BBS"},
        {"a hard link",
         [](const TempDir& d) {
             d.write("FILES.LST", listing);
             std::filesystem::create_hard_link(d.path() / "FILES.LST", d.path() / "FILES.BBS");
         },
         "FILES.LST", "FILES.LST"},
    };
    for (const Case& c : cases) {
        TempDir caseDir;
        ProgramRun caseRun;
        caseDir.write("ZORLX.CFG", configuration);
        c.makeFiles(caseDir);
        caseRun.platform.type(c.path + "\rxy");
        caseRun.run();
        const Screen& report = caseRun.errorReport();
        EXPECT_EQ(trimmedRow(report, 1), "A 'File already exists' error has occured.") << c.description;
        EXPECT_EQ(trimmedRow(report, 2), "Error code: 58") << c.description;
        EXPECT_EQ(caseDir.read(c.listingName), listing) << c.description;
        EXPECT_FALSE(caseDir.exists("FILES.TMP")) << c.description;
    }
}

TEST_F(WholeProgramTest, APathWithoutADotFailsWith5WithNothingCreated)
{
    dir.write("LISTING", listing);
    dir.write("ZORLX.CFG", configuration);
    platform.type("LISTING\rxy");
    expectFailure(5, "An 'Illegal function call' has occured.");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}),
              2);
}

TEST_F(WholeProgramTest, ConfigurationFaultsFailWhileTheTypesAreLoaded)
{
    struct Case {
        std::string configuration;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {configuration + "; a comment after the last type\r\n", 62, "A 'Input past end' error has occured."},
        {crlfLines({"Short", "10", "2"}), 62, "A 'Input past end' error has occured."},
        {crlfLines({"Too wide", "99999", "2", "34", "9", "File Area"}), 6, "An 'Overflow' error has occured."},
        {crlfLines({"Percent", "10", "1.5%", "34", "9", "File Area"}), 13, "A 'Type mismatch' error has occured."},
    };
    for (const Case& c : cases) {
        TempDir caseDir;
        ProgramRun caseRun;
        caseDir.write("FILES.LST", listing);
        caseDir.write("ZORLX.CFG", c.configuration);
        caseRun.platform.type("FILES.LST\rxy");
        caseRun.run();
        const Screen& report = caseRun.errorReport();
        EXPECT_EQ(trimmedRow(report, 1), c.message) << c.code;
        EXPECT_EQ(trimmedRow(report, 2), "Error code: " + std::to_string(c.code)) << c.code;
        EXPECT_EQ(caseDir.read("FILES.TMP"), "") << c.code;
        EXPECT_EQ(caseDir.read("FILES.LST"), listing) << c.code;
    }
}

TEST_F(WholeProgramTest, AFortyCharacterPathIsTheLongestThePromptTakesAndItIsUsed)
{
    std::filesystem::create_directory(dir.path() / "DD");
    dir.write("DD/FILES.LST", listing);
    dir.write("ZORLX.CFG", configuration);
    std::string path;
    for (int step = 0; step < 14; ++step)
        path += "./";
    path += "DD/FILES.LST";
    ASSERT_EQ(path.size(), 40U);
    platform.type(path + "X\r1");
    typeAfterThePasses("xy\x1bz");
    run();
    EXPECT_EQ(platform.bellCount(), 1);
    EXPECT_EQ(dir.read("DD/FILES.BBS"), convertedListing);
}

TEST_F(WholeProgramTest, AConversionThatRunsPastMidnightStillReachesTheReport)
{
    withListingAndConfiguration();
    platform.setTime(23, 59, 59);
    platform.onPoll = [this] { platform.setTime(0, 0, 5); };
    platform.type("FILES.LST\r1");
    typeAfterThePasses("xy\x1bz");
    run();
    waitShowing(1, "Compilation Report:");
    EXPECT_EQ(dir.read("FILES.BBS"), convertedListing);
}

TEST_F(WholeProgramTest, AreasCountedAsDoneWithoutAnAreaTotalDoNotStopTheConversion)
{
    // Without area headers no total is counted, but a record beginning with
    // code 251 is read back as an area line.
    dir.write("ZORLX.CFG", configuration);
    dir.write("FLAG.LST", crlfLines({"\xFBODD    .TXT  starts with the flag", "NEXT    .TXT  next", "LAST    .TXT  last"}));
    platform.type("FLAG.LST\r2");
    typeAfterThePasses("xy\x1bz");
    run();
    waitShowing(1, "Compilation Report:");
    EXPECT_EQ(dir.read("FLAG.BBS"),
              crlfLines({"ODD    .TXT  starts with the flag", "NEXT.TXT next", "LAST.TXT last"}));
}

TEST_F(WholeProgramTest, EveryTypeOfALongConfigurationIsLoadedAndListedAndTheFirstConverts)
{
    dir.write("FILES.LST", listing);
    std::string many;
    for (int entry = 1; entry <= 60; ++entry)
        many += crlfLines({"Standard " + std::to_string(entry), "10", "2", "34", "9", "File Area"});
    dir.write("ZORLX.CFG", many);
    platform.type("FILES.LST\r1");
    typeAfterThePasses("xy\x1bz");
    run();
    // Sixty rows scroll up the screen; the question is written over the last.
    const Screen& menu = waitShowing(23, "Which type of File Listing do you have?");
    EXPECT_EQ(trimmedRow(menu, 21), "Type: 58 Standard 58");
    EXPECT_EQ(trimmedRow(menu, 22), "Type: 59 Standard 59");
    EXPECT_EQ(dir.read("FILES.BBS"), convertedListing);
}

} // namespace
