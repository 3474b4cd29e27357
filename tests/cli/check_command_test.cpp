#include "cli/check_command.h"

#include <gtest/gtest.h>

#include "support/captured_stream.h"
#include "support/file_lines.h"
#include "support/temp_dir.h"

namespace {

const std::string standard = crlfLines({"Standard", "10", "2", "34", "9", "File Area"});
const std::string plain = crlfLines({"Plain", "9", "1", "14", "0", ""});
const std::string listing = crlfLines({
    "  File Area  1 : Utilities",
    " README  .TXT    1234  01-02-93  Read this first",
    "junk",
});

TEST(CheckCommandTest, ExitsWith0OnlyWhenTheProgramWouldLoadAndConvert)
{
    struct Case {
        const char* description;
        std::string configuration;
        std::optional<std::string> type;
        std::vector<std::string> listings;
        int status;
        std::string shown; // a piece of the output
    };
    const Case cases[] = {
        {"a good file", standard + plain, std::nullopt, {}, 0, "  2  \"Plain\": dot at column 9"},
        {"LF line ends",
         "Standard\n10\n2\n34\n9\nFile Area\n",
         std::nullopt,
         {},
         1,
         "ZORLX.CFG:1: this line holds 6 line feeds that end no line"},
        {"LF line ends after a comment", "; types\nStandard\n10\n2\n34\n9\nFile Area\n", std::nullopt, {}, 1,
         "ZORLX.CFG:1: the file ends before the name of type 1: every line from here on is a comment\n"},
        {"a marker that never matches",
         crlfLines({"Short", "10", "2", "34", "4", "File Area"}),
         std::nullopt,
         {},
         0,
         "ZORLX.CFG:6: the marker length of type 1 (4) is shorter than its marker text"},
        {"a listing that converts",
         standard + plain,
         "1",
         {"files.lst"},
         0,
         "    2: \" README  .TXT    1234  01-02-93  Read this first\" -> \"README.TXT Read this first\""},
        {"the only type", standard, std::nullopt, {"FILES.LST"}, 0, "  1 file record, 1 area header, 1 dropped line\n"},
        {"a dot column the passes refuse",
         crlfLines({"Low", "1", "2", "34", "0", ""}),
         "low",
         {"FILES.LST"},
         1,
         "  a conversion fails line 1: FILES.LST: An 'Illegal function call' has occured. (code 5)"},
        {"a missing listing",
         standard,
         "1",
         {"NONE.LST"},
         1,
         "  a conversion fails opening it: NONE.LST: A 'File not Found' error has occured. (code 53)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZORLX.CFG", c.configuration);
        dir.write("FILES.LST", listing);
        CapturedStream results;
        CapturedStream messages;
        CheckOptions options;
        options.type = c.type;
        options.listings = c.listings;
        EXPECT_EQ(runCheck(options, {results.stream(), messages.stream(), false}), c.status) << c.description;
        EXPECT_NE(results.text().find(c.shown), std::string::npos) << c.description << ":\n" << results.text();
        EXPECT_EQ(messages.text(), "") << c.description;
        EXPECT_FALSE(dir.exists("FILES.TMP")) << c.description;
        EXPECT_FALSE(dir.exists("FILES.BBS")) << c.description;
    }
}

TEST(CheckCommandTest, TheTypesFileIsCheckedAndItsTypesNumberedOnAndMeasured)
{
    struct Case {
        const char* description;
        std::string types;
        std::optional<std::string> type;
        int status;
        std::vector<std::string> shown; // pieces of the output
    };
    const std::string names = "[[type]]\nname = \"Names\"\nname_column = 2\nextension = \"required\"\n"
                              "[[type.header]]\nform = \"start\"\ntext = \"  File Area\"\n";
    const Case cases[] = {
        {"a good file",
         names,
         std::nullopt,
         0,
         {"ZORLX.TOML: 1 type, numbered on after 2 types of the configuration:\n"
          "  3  \"Names\": name at column 2, 8.3, with an extension; no fields left out; description after the "
          "fields; no continuation lines; area headers: a line starting with \"  File Area\"\n"}},
        {"a dry run with a type of the file",
         names,
         "names",
         0,
         {"FILES.LST with type 3 \"Names\":\n",
          "  0 file records, 1 area header, 2 dropped lines, 0 continuation lines\n",
          "  what the type loses:\n    1 dropped line looks like a file record with the dot at column 10:\n"
          "      2: \" README  .TXT    1234  01-02-93  Read this first\"\n"}},
        {"a configuration type's dry run tells its dot column",
         names,
         "1",
         0,
         {"  no dropped line looks like a record, a continuation or an area header, and every record's name can be "
          "a file name\n"}},
        {"faults",
         "[[type]]\nname = \"A\"\nindent = 3\n",
         std::nullopt,
         1,
         {"ZORLX.TOML:3: unknown key indent in a [[type]]",
          "ZORLX.TOML: 0 types read whole, but a file with faults is not used: the type menu fails with code 13\n"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZORLX.CFG", standard + plain);
        dir.write("ZORLX.TOML", c.types);
        dir.write("FILES.LST", listing);
        CapturedStream results;
        CapturedStream messages;
        CheckOptions options;
        options.type = c.type;
        if (c.type)
            options.listings = {"FILES.LST"};
        EXPECT_EQ(runCheck(options, {results.stream(), messages.stream(), false}), c.status) << c.description;
        for (const std::string& piece : c.shown)
            EXPECT_NE(results.text().find(piece), std::string::npos) << c.description << ":\n" << results.text();
    }
}

TEST(CheckCommandTest, ATypeThatNamesNoneOrIsMissingForSeveralIsBadUsage)
{
    TempDir dir;
    dir.write("ZORLX.CFG", standard + plain);
    dir.write("FILES.LST", listing);
    for (const std::optional<std::string>& type : {std::optional<std::string>("3"), std::optional<std::string>()}) {
        CapturedStream results;
        CapturedStream messages;
        CheckOptions options;
        options.type = type;
        options.listings = {"FILES.LST"};
        EXPECT_EQ(runCheck(options, {results.stream(), messages.stream(), false}), 2) << type.value_or("none");
        EXPECT_TRUE(messages.text().starts_with("zorlx: ")) << type.value_or("none");
    }
}

} // namespace
