#include "cli/check_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/suggest_command.h"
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
         "  a conversion fails line 1: FILES.LST: the type's dot column (1) is below 2 (code 5)"},
        {"a line over 32,767 bytes",
         standard,
         "1",
         {"LONG.LST"},
         1,
         "  a conversion fails reading line 1: LONG.LST: a line is longer than 32,767 bytes (code 5)\n"},
        {"a missing listing",
         standard,
         "1",
         {"NONE.LST"},
         1,
         "  a conversion fails opening it: NONE.LST: no such file (code 53)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZORLX.CFG", c.configuration);
        dir.write("FILES.LST", listing);
        dir.write("LONG.LST", std::string(40'000, 'x'));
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

struct CheckRun {
    int status = 0;
    std::string results;
};

CheckRun checkListing(const std::string& type)
{
    CapturedStream results;
    CapturedStream messages;
    CheckOptions options;
    options.type = type;
    options.listings = {"FILES.LST"};
    CheckRun run;
    run.status = runCheck(options, {results.stream(), messages.stream(), false});
    run.results = results.text() + messages.text();
    return run;
}

TEST(CheckCommandTest, ReportsWhatWouldKeepAConversionsResultFromItsPlace)
{
    std::string lineFeedsOnly = listing;
    std::erase(lineFeedsOnly, '\r');
    std::string earlier;
    for (int record = 0; record < 20; ++record)
        earlier += "FILE" + std::to_string(record) + ".TXT a file\r\n";
    struct Case {
        const char* description;
        std::string listing;
        std::string type;
        std::string earlier; // the converted listing beside it, if any
        std::string shown;
    };
    const Case cases[] = {
        {"LF line ends", lineFeedsOnly, "1", "",
         "  line ends are LF alone; convert them to CR LF (for instance `sed -i 's/$/\\r/' FILE`)\n"},
        {"NUL bytes", std::string("\0\0", 2) + listing, "1", "", "  this is no text listing: it holds NUL bytes"},
        {"no file record", listing, "2", "", "  no file record found (no line has its dot at column 9)"},
        {"far fewer records", listing, "1", earlier,
         "  1 file record, far fewer than the 20 of the FILES.BBS it would replace"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZORLX.CFG", standard + plain);
        dir.write("FILES.LST", c.listing);
        if (!c.earlier.empty())
            dir.write("FILES.BBS", c.earlier);
        const CheckRun run = checkListing(c.type);
        EXPECT_EQ(run.status, 1) << c.description;
        EXPECT_NE(run.results.find(c.shown), std::string::npos) << c.description << ":\n" << run.results;
        EXPECT_NE(run.results.find("  a conversion would not convert it: FILES.BBS is left as it was"),
                  std::string::npos)
            << c.description << ":\n" << run.results;
    }
}

// Run the check as the user nobody in a child (root's writes no permission
// stops); its status, with its output behind.
CheckRun checkListingUnprivileged(const std::string& type)
{
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() == 0 && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
            ::_exit(99);
        const CheckRun run = checkListing(type);
        const ssize_t written = ::write(pipeEnds[1], run.results.data(), run.results.size());
        ::_exit(written < 0 ? 99 : run.status);
    }
    ::close(pipeEnds[1]);
    CheckRun run;
    char bytes[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0;)
        run.results.append(bytes, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CheckCommandTest, PredictsThatAConversionCouldNotCreateItsFiles)
{
    namespace fs = std::filesystem;
    // Hold a file as another program would, with a lock of its own.
    auto holding = [](const char* name) {
        return [name] {
            const int held = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            EXPECT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0) << name;
            return held;
        };
    };
    struct Case {
        const char* description;
        std::function<int()> setUp; // a descriptor to close afterwards, or -1
        bool unprivileged;
        std::string said;
    };
    const Case cases[] = {
        {"another run's intermediate file", holding("FILES.TMP"), false,
         "FILES.LST: another program is converting or holds this listing (code 70)"},
        {"a converted listing another program holds", holding("FILES.BBS"), false,
         "FILES.BBS: another program holds it (code 70)"},
        {"a read-only folder",
         [] {
             fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
             return -1;
         },
         true, "FILES.TMP: cannot create it: the folder is read-only (code 75)"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Another user's file stands only where the tests run as root, to make it.
    if (::geteuid() == 0)
        all.push_back({"another user's intermediate file in a sticky folder",
                       [] {
                           fs::permissions(".", fs::perms::sticky_bit, fs::perm_options::add);
                           std::ofstream("FILES.TMP") << "root's\r\n";
                           fs::permissions("FILES.TMP", fs::perms::all);
                           return -1;
                       },
                       true, "FILES.TMP: another user's file, which is never written over; remove it (code 70)"});
    for (const Case& c : all) {
        TempDir dir;
        fs::permissions(".", fs::perms::all);
        dir.write("ZORLX.CFG", standard);
        dir.write("FILES.LST", listing);
        auto check = [&] { return c.unprivileged ? checkListingUnprivileged("1") : checkListing("1"); };
        ASSERT_EQ(check().status, 0) << c.description << ": the check fails before the set-up";
        const int held = c.setUp();
        const std::vector<std::string> entries = dir.entries();
        const CheckRun run = check();
        if (held >= 0)
            ::close(held);
        fs::permissions(".", fs::perms::owner_all);
        EXPECT_EQ(run.status, 1) << c.description << ":\n" << run.results;
        EXPECT_NE(run.results.find("  a conversion fails opening it: " + c.said + "\n"), std::string::npos)
            << c.description << ":\n" << run.results;
        EXPECT_EQ(dir.entries(), entries) << c.description;
    }
}

TEST(CheckCommandTest, ARefusedListingIsExplainedInWordsAndItsLinesAreStillShown)
{
    struct Case {
        const char* name;
        std::string refusal;
    };
    const Case cases[] = {
        {"DIR89", "DIR89: a listing needs an extension; rename it, for instance to DIR89.LST (code 5)"},
        {"FILES.BBS",
         "FILES.BBS: the converted listing would replace it; rename it, for instance to FILES.LST (code 58)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZORLX.CFG", standard);
        dir.write(c.name, listing);
        CapturedStream results;
        CapturedStream messages;
        CheckOptions options;
        options.listings = {c.name};
        EXPECT_EQ(runCheck(options, {results.stream(), messages.stream(), false}), 1) << c.name;
        const std::string shown = results.text();
        EXPECT_NE(shown.find("  1 file record, 1 area header, 1 dropped line\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find(R"(-> "README.TXT Read this first")"), std::string::npos) << shown;
        EXPECT_NE(shown.find("  a conversion fails opening it: " + c.refusal + "\n"), std::string::npos) << shown;
    }
}

TEST(CheckCommandTest, ShowsCodePage437AsItsCharactersInAUtf8LocaleAndControlBytesEscaped)
{
    TempDir dir;
    dir.write("ZORLX.CFG", crlfLines({"Boxed \x1B[2J", "10", "2", "34", "9", "File Area"}));
    dir.write("FILES.LST", crlfLines({"\xBA Title \xBA", " \x1B]2;X\a .ZIP"}));
    struct Case {
        bool utf8Locale;
        std::string title;
    };
    for (const Case& c : {Case{true, "\"\xE2\x95\x91 Title \xE2\x95\x91\""}, Case{false, "\"\xBA Title \xBA\""}}) {
        CapturedStream results;
        CapturedStream messages;
        CheckOptions options;
        options.listings = {"FILES.LST"};
        runCheck(options, {results.stream(), messages.stream(), false, c.utf8Locale});
        const std::string shown = results.text();
        EXPECT_NE(shown.find("    1: " + c.title + "\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find(R"(    2: " \x1B]2;X\x07 .ZIP")"), std::string::npos) << shown;
        EXPECT_NE(shown.find(R"(  1  "Boxed \x1B[2J": dot at column 10)"), std::string::npos) << shown;
        EXPECT_EQ(shown.find('\x1B'), std::string::npos) << shown;
    }
}

TEST(CheckCommandTest, TellsHowTheLineEndsReadInWordsThatAgreeWithTheCount)
{
    struct Case {
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {"one\ntwo\n", "  line ends: 2 LFs alone, which end no line (CR LF ends one), so the file reads as 1 line "
                        "where an LF alone would end 2 lines\n"},
        {"one\ntwo", "  line ends: 1 LF alone, which ends no line (CR LF ends one), so the file reads as 1 line "
                     "where an LF alone would end 2 lines\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZORLX.CFG", standard);
        dir.write("FILES.LST", c.bytes);
        CapturedStream results;
        CapturedStream messages;
        CheckOptions options;
        options.listings = {"FILES.LST"};
        runCheck(options, {results.stream(), messages.stream(), false});
        EXPECT_NE(results.text().find(c.shown), std::string::npos) << results.text();
    }
}

TEST(CheckCommandTest, RecordsWhoseDotsStandInManyColumnsAreOneGroupWithTheCountOfEach)
{
    TempDir dir;
    dir.write("ZORLX.CFG", standard);
    dir.write("FILES.LST", crlfLines({"A.ZIP a", "BB.ZIP b", "CCC.ZIP c", "DD.ZIP d"}));
    CapturedStream results;
    CapturedStream messages;
    CheckOptions options;
    options.listings = {"FILES.LST"};
    runCheck(options, {results.stream(), messages.stream(), false});
    EXPECT_NE(results.text().find("    4 dropped lines look like file records with the dot at columns 2 (1), 3 (2), 4 "
                                  "(1) (the type's dot column is 10): their names are not padded to one dot column, "
                                  "as a type of the types file takes them:\n      1: \"A.ZIP a\"\n      2: \"BB.ZIP "
                                  "b\"\n      3: \"CCC.ZIP c\"\n      4: \"DD.ZIP d\"\n"),
              std::string::npos)
        << results.text();
}

TEST(CheckCommandTest, TheTypesFileIsCheckedAndItsTypesNumberedOnAndMeasured)
{
    struct Case {
        const char* description;
        std::string types;
        std::optional<std::string> type;
        int status;
        std::vector<std::string> shown; // pieces of the output
        bool configurationThere = true;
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
        {"a dry run with a type of the file, which finds no record",
         names,
         "names",
         1,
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
        {"no configuration: the types file's alone, numbered from 1",
         names,
         "1",
         1,
         {"ZORLX.CFG: not there, so a conversion takes the types of ZORLX.TOML alone (the interactive program "
          "needs ZORLX.CFG)\nZORLX.TOML: 1 type, numbered from 1:\n  1  \"Names\": name at column 2",
          "FILES.LST with type 1 \"Names\":\n"},
         false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.configurationThere)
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

// `check --type auto` tries each listing with the layout worked out from it,
// reading no configuration: just what its saved suggestion, chosen from the
// types file, shows.
TEST(CheckCommandTest, TypeAutoTriesAListingAsItsSavedSuggestionDoes)
{
    TempDir dir;
    dir.write("FILES.LST", crlfLines({"  File Area 1 : Utilities", "",
                                      " README.TXT    1234  01-02-93  Read this first",
                                      "                               and then the rest",
                                      " UNZIP.EXE    23000  02-03-93  Unpacks ZIP files", "", "  File Area 2 : Games", "",
                                      " CHESS.ZIP     4567  03-04-93  A chess game"}));
    const auto check = [](const std::string& type, const std::vector<std::string>& listings) {
        CapturedStream results;
        CapturedStream messages;
        CheckOptions options;
        options.type = type;
        options.listings = listings;
        CheckRun run;
        run.status = runCheck(options, {results.stream(), messages.stream(), false});
        run.results = results.text() + messages.text();
        return run;
    };
    const CheckRun inferred = check("auto", {"FILES.LST"});
    EXPECT_EQ(inferred.status, 0);
    ASSERT_TRUE(inferred.results.starts_with("FILES.LST with type auto:\n")) << inferred.results;
    EXPECT_NE(inferred.results.find("3 file records, 2 area headers, 3 dropped lines, 1 continuation line\n"),
              std::string::npos)
        << inferred.results;

    CapturedStream suggestion;
    CapturedStream suggestionMessages;
    ASSERT_EQ(runSuggest({"FILES.LST"}, {suggestion.stream(), suggestionMessages.stream(), false}), 0);
    dir.write("ZORLX.TOML", suggestion.text());
    const CheckRun saved = check("1", {"FILES.LST"});
    EXPECT_EQ(saved.status, 0);
    const std::string savedHeading = "FILES.LST with type 1 \"Layout of FILES.LST\":\n";
    const std::size_t heading = saved.results.find(savedHeading);
    ASSERT_NE(heading, std::string::npos) << saved.results;
    EXPECT_EQ(saved.results.substr(heading + savedHeading.size()),
              inferred.results.substr(std::string_view("FILES.LST with type auto:\n").size()));

    const CheckRun missing = check("AUTO", {"NONE.LST", "FILES.LST"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.results.find("NONE.LST: no such file"), std::string::npos) << missing.results;
    EXPECT_NE(missing.results.find("FILES.LST with type auto:"), std::string::npos) << missing.results;
    EXPECT_EQ(check("auto", {}).status, 2);
}

} // namespace
