#include "cli/suggest_command.h"

#include <gtest/gtest.h>

#include "support/captured_stream.h"
#include "support/file_lines.h"
#include "support/temp_dir.h"

namespace {

const std::string listing = crlfLines({
    "**** Utilities",
    "",
    "PKZIP.EXE   123,456 01-02-93  The zipper",
    "README.TXT     1234 01-02-93  Read me first",
});

TEST(SuggestCommandTest, PrintsEachListingsTypeAndTellsOfOneThatCannotBeRead)
{
    TempDir dir;
    dir.write("FILES.LST", listing);
    CapturedStream results;
    CapturedStream messages;
    const int status = runSuggest({"FILES.LST", "MISSING.LST"}, {results.stream(), messages.stream(), false});
    EXPECT_EQ(status, 1);
    EXPECT_NE(results.text().find("[[type]]\nname = \"Layout of FILES.LST\"\nname_column = 1\n"), std::string::npos)
        << results.text();
    EXPECT_NE(results.text().find("# area headers starting with \"****\""), std::string::npos) << results.text();
    EXPECT_EQ(messages.text().rfind("zorlx: MISSING.LST: ", 0), 0U) << messages.text();
}

TEST(SuggestCommandTest, WarnsOfLineEndsThatAConversionWouldRefuse)
{
    TempDir dir;
    dir.write("FILES.LST", "PKZIP.EXE 123 The zipper\nREADME.TXT 12 Read me\n");
    CapturedStream results;
    CapturedStream messages;
    EXPECT_EQ(runSuggest({"FILES.LST"}, {results.stream(), messages.stream(), false}), 0);
    EXPECT_NE(messages.text().find("zorlx: FILES.LST: warning: line ends are LF alone"), std::string::npos)
        << messages.text();
}

TEST(SuggestCommandTest, NeedsAListing)
{
    CapturedStream results;
    CapturedStream messages;
    EXPECT_EQ(runSuggest({}, {results.stream(), messages.stream(), false}), 2);
    EXPECT_EQ(results.text(), "");
    EXPECT_EQ(messages.text(), "zorlx: check --suggest needs a LISTING\nTry 'zorlx --help' for more information.\n");
}

TEST(SuggestCommandTest, TypeAutoConvertsWithoutAConfiguration)
{
    TempDir dir;
    dir.write("FILES.LST", listing);
    CapturedStream results;
    CapturedStream messages;
    ConvertOptions options;
    options.type = "Auto";
    options.quiet = true;
    options.listings = {"FILES.LST"};
    EXPECT_EQ(runConvert(options, {results.stream(), messages.stream(), false}), 0) << messages.text();
    EXPECT_EQ(dir.read("FILES.BBS"), crlfLines({ruleBytes, "**** Utilities", ruleBytes, "PKZIP.EXE The zipper",
                                                "README.TXT Read me first"}));
}

} // namespace
