#include "cli/batch_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "cycle/recording_platform.h"
#include "cycle/run_program.h"
#include "support/captured_stream.h"
#include "support/file_lines.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace {

std::string bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The examples' three types, and a fourth whose dot column fails on the
// first line.
const std::string configuration = bytesOf(std::filesystem::path(ZORLX_EXAMPLES_DIR) / "ZORLX.CFG") +
                                  crlfLines({";", "Broken", "1", "2", "34", "9", "File Area"});
const std::string listing = bytesOf(std::filesystem::path(ZORLX_EXAMPLES_DIR) / "FILES.LST");

// What a run leaves: every ordinary file of the directory with its bytes, and the
// failure code it reported (0 for none).
struct Outcome {
    std::map<std::string, std::string> files;
    int code = 0;
};

std::map<std::string, std::string> filesHere()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = bytesOf(entry.path());
    return files;
}

// The code on the error report, 0 when the program ended without one.
int reportedCode(const RecordingPlatform& platform)
{
    const std::regex codeRow(R"(Error code: (\d+))");
    for (const Screen& screen : platform.waits)
        for (int row = 1; row <= 25; ++row) {
            std::smatch code;
            const std::string text = rowText(screen, row);
            if (std::regex_search(text, code, codeRow))
                return std::stoi(code[1]);
        }
    return 0;
}

// The interactive program: the path, the type's digit, then keys for the
// screen that follows (the report or the error report) and ESC.
Outcome convertInteractively(const std::string& path, int type)
{
    RecordingPlatform platform;
    Console console(platform);
    TextFile files;
    platform.beforeLeaving = [&files] { files.closeAllFiles(); };
    platform.type(path + "\r" + std::to_string(type));
    platform.typeAfterPolls(1'000'000, "x");
    platform.type("y\x1bz");
    EXPECT_THROW(runProgram(console, files), ProgramEnded) << path;
    return {filesHere(), reportedCode(platform)};
}

struct BatchRun {
    Outcome outcome;
    int status = 0;
    std::string results;
    std::string messages;
};

BatchRun convertInBatch(const ConvertOptions& options)
{
    CapturedStream results;
    CapturedStream messages;
    BatchRun run;
    run.status = runConvert(options, {results.stream(), messages.stream(), false});
    run.results = results.text();
    run.messages = messages.text();
    std::smatch code;
    if (std::regex_search(run.messages, code, std::regex(R"(\(code (\d+)\))")))
        run.outcome.code = std::stoi(code[1]);
    run.outcome.files = filesHere();
    return run;
}

ConvertOptions convertOptions(const std::string& type, std::vector<std::string> listings)
{
    ConvertOptions options;
    options.type = type;
    options.listings = std::move(listings);
    return options;
}

// The files a case starts from, written into the current directory.
using WriteListing = void (*)(const TempDir&);

void exampleListing(const TempDir& dir)
{
    dir.write("FILES.LST", listing);
}

TEST(BatchConversionTest, LeavesTheSameFilesAndFailsWithTheSameCodeAsTheInteractiveProgram)
{
    struct Case {
        const char* description;
        WriteListing setup;
        std::string path;
        int type;
        int code;
    };
    const Case cases[] = {
        {"type 1", exampleListing, "FILES.LST", 1, 0},
        {"type 2, which finds no record", exampleListing, "files.lst", 2, 0},
        {"type 3", exampleListing, "FILES.LST", 3, 0},
        {"a dot column of 1", exampleListing, "FILES.LST", 4, 5},
        {"a missing listing", exampleListing, "NOFILE.LST", 1, 53},
        {"a listing named like the converted listing", [](const TempDir& d) { d.write("FILES.BBS", listing); },
         "FILES.BBS", 1, 58},
        {"a listing named like the intermediate file", [](const TempDir& d) { d.write("FILES.TMP", listing); },
         "FILES.TMP", 1, 55},
        {"a path without a dot", [](const TempDir& d) { d.write("LISTING", listing); }, "LISTING", 1, 5},
        {"a path whose only dot is in a folder's name",
         [](const TempDir& d) {
             std::filesystem::create_directory("DIR.X");
             d.write("DIR.X/FILES", listing);
             d.write("DIR.BBS", "an unrelated file\r\n");
         },
         "DIR.X\\FILES", 1, 5},
    };
    for (const Case& c : cases) {
        Outcome interactive;
        {
            TempDir dir;
            dir.write("ZORLX.CFG", configuration);
            c.setup(dir);
            interactive = convertInteractively(c.path, c.type);
        }
        TempDir dir;
        dir.write("ZORLX.CFG", configuration);
        c.setup(dir);
        // Forced, so that a result without file records is put in place as
        // the interactive program puts it.
        ConvertOptions options = convertOptions(std::to_string(c.type), {c.path});
        options.force = true;
        const BatchRun batch = convertInBatch(options);
        EXPECT_EQ(interactive.code, c.code) << c.description;
        EXPECT_EQ(batch.outcome.code, c.code) << c.description << ": " << batch.messages;
        EXPECT_EQ(batch.status, c.code == 0 ? 0 : 1) << c.description;
        EXPECT_EQ(batch.outcome.files, interactive.files) << c.description;
    }
}

// A type of the types file: a name and a size, titles before a path line.
const std::string typesFile = "[[type]]\nname = \"Sizes\"\nname_column = 1\nfields = [\"size\"]\nignore = [\"Total\"]\n"
                              "[type.continuation]\nindent = 2\n"
                              "[[type.header]]\nform = \"followed-by\"\ntext = \"path:\"\n";
const std::string sizesListing =
    crlfLines({"Utilities", "path: \\UTIL", "PKZIP.EXE 123 The zipper", "  of all zippers", "Total 1"});

TEST(BatchConversionTest, ATypeOfTheTypesFileConvertsAsInTheInteractiveProgram)
{
    Outcome interactive;
    {
        TempDir dir;
        dir.write("ZORLX.CFG", configuration);
        dir.write("ZORLX.TOML", typesFile);
        dir.write("FILES.LST", sizesListing);
        interactive = convertInteractively("FILES.LST", 5);
    }
    TempDir dir;
    dir.write("ZORLX.CFG", configuration);
    dir.write("ZORLX.TOML", typesFile);
    dir.write("FILES.LST", sizesListing);
    const BatchRun batch = convertInBatch(convertOptions("sizes", {"FILES.LST"}));
    EXPECT_EQ(batch.status, 0) << batch.messages;
    EXPECT_EQ(batch.outcome.files, interactive.files);
    EXPECT_EQ(batch.outcome.files.at("FILES.BBS"),
              crlfLines({ruleBytes, "Utilities", ruleBytes, "PKZIP.EXE The zipper",
                         "             of all zippers"}));
}

TEST(BatchConversionTest, TheTypesFileIsTheOneGivenOrTheOneBesideTheConfiguration)
{
    struct Case {
        const char* description;
        std::optional<std::string> types;
        std::string type;
        int status;
        std::string messages;
    };
    const Case cases[] = {
        {"beside the configuration", std::nullopt, "5", 0, ""},
        {"given", "board/MORE.TOML", "5", 0, ""},
        {"numbered on from the configuration's", std::nullopt, "6", 2,
         "zorlx: --type 6: no such type in board/ZORLX.CFG and board/ZORLX.TOML (5 types, numbered from 1; "
         "`zorlx check` lists them)\n"},
        {"given but missing", "NONE.TOML", "5", 1,
         "zorlx: NONE.TOML: no such file (code 53)\n"},
        {"with faults, each at its line", "board/BAD.TOML", "1", 1,
         "zorlx: board/BAD.TOML:3: unknown key colour in a [[type]]: write one of name, name_column, extension, "
         "long_names, fields, description_column, ignore, continuation, header (see TYPES FILE in zorlx(1))\n"
         "zorlx: board/BAD.TOML:4: name_column must be a whole number from 0 to 32767: write name_column = 1 for a "
         "name at the line's start, 0 for its first word\n"},
        {"a type that finds no record", "board/NONE.TOML", "5", 1,
         "zorlx: FILES.LST: no file record found: choose the type that fits the listing (`zorlx check` shows what a "
         "type makes of it)\nzorlx: FILES.LST: not converted: FILES.BBS is left as it was (--force puts the result "
         "in place)\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::filesystem::create_directory("board");
        dir.write("board/ZORLX.CFG", configuration);
        dir.write("board/ZORLX.TOML", typesFile);
        dir.write("board/MORE.TOML", typesFile);
        dir.write("board/BAD.TOML", "[[type]]\nname = \"Bad\"\ncolour = 1\nname_column = -3\n");
        dir.write("board/NONE.TOML", "[[type]]\nname = \"None\"\nname_column = 40\n");
        dir.write("FILES.LST", sizesListing);
        ConvertOptions options = convertOptions(c.type, {"FILES.LST"});
        options.typeFiles.configuration = "board/ZORLX.CFG";
        options.typeFiles.types = c.types;
        const BatchRun run = convertInBatch(options);
        EXPECT_EQ(run.status, c.status) << c.description;
        EXPECT_EQ(run.messages, c.messages) << c.description;
    }
}

TEST(BatchConversionTest, WithoutAConfigurationGivenOrThereTheTypesFileAloneHoldsTheTypes)
{
    struct Case {
        const char* description;
        std::optional<std::string> types;
        std::optional<std::string> configuration; // given with --config
        std::string type;
        int status;
        std::string messages;
    };
    const Case cases[] = {
        {"beside, by number", std::nullopt, std::nullopt, "1", 0, ""},
        {"given, by name", "board/MORE.TOML", std::nullopt, "sizes", 0, ""},
        {"numbered from 1", std::nullopt, std::nullopt, "2", 2,
         "zorlx: --type 2: no such type in ZORLX.TOML (1 type, numbered from 1; `zorlx check` lists them)\n"},
        {"a configuration given is still read", std::nullopt, "board/ZORLX.CFG", "1", 1,
         "zorlx: board/ZORLX.CFG: no such file (code 53)\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::filesystem::create_directory("board");
        dir.write("ZORLX.TOML", typesFile);
        dir.write("board/MORE.TOML", typesFile);
        dir.write("FILES.LST", sizesListing);
        ConvertOptions options = convertOptions(c.type, {"FILES.LST"});
        options.typeFiles.types = c.types;
        if (c.configuration) {
            options.typeFiles.configuration = *c.configuration;
            options.typeFiles.configurationGiven = true;
        }
        const BatchRun run = convertInBatch(options);
        EXPECT_EQ(run.status, c.status) << c.description;
        EXPECT_EQ(run.messages, c.messages) << c.description;
        if (c.status == 0) {
            EXPECT_EQ(dir.read("FILES.BBS"), crlfLines({ruleBytes, "Utilities", ruleBytes, "PKZIP.EXE The zipper",
                                                        "             of all zippers"}))
                << c.description;
        }
    }
}

TEST(BatchConversionTest, GoesOnAfterAFailedListingAndEndsWithStatus1)
{
    TempDir dir;
    dir.write("ZORLX.CFG", configuration);
    dir.write("A.LST", listing);
    dir.write("C.LST", listing);
    const BatchRun run = convertInBatch(convertOptions("standard LISTING", {"a.lst", "b.lst", "c.lst"}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.messages, "zorlx: b.lst: no such file (code 53)\n");
    EXPECT_TRUE(dir.exists("A.BBS"));
    EXPECT_TRUE(dir.exists("C.BBS"));
    const std::regex resultLine(
        R"(c\.lst -> C\.BBS: 932 records read, 8 file areas, 264 records converted, [0-9.]+ s\n)");
    EXPECT_TRUE(std::regex_search(run.results, resultLine)) << run.results;
}

TEST(BatchConversionTest, WritesOneJsonObjectPerListingWithTheReportsCounts)
{
    TempDir dir;
    dir.write("ZORLX.CFG", configuration);
    dir.write("FILES.LST", listing);
    ConvertOptions options = convertOptions("1", {"FILES.LST"});
    options.json = true;
    const BatchRun run = convertInBatch(options);
    const std::regex object(R"(^\{"listing":"FILES.LST","status":"converted","converted":"FILES.BBS",)"
                            R"("recordsRead":932,"areasFound":8,"recordsConverted":264,"seconds":[0-9]+\.[0-9]{3},)"
                            R"("warnings":\[\]\}\n$)");
    EXPECT_TRUE(std::regex_search(run.results, object)) << run.results;
}

TEST(BatchConversionTest, TheJsonLogHoldsAnObjectForEveryListingWithItsStatus)
{
    TempDir dir;
    dir.write("ZORLX.CFG", configuration);
    dir.write("A.LST", listing);
    dir.write("LF.LST", crlfLines({"  File Area  1 : Communications", " DIAL70  .LZH  802514  12-23-94  dialing"}));
    std::string lineFeedsOnly = dir.read("LF.LST");
    std::erase(lineFeedsOnly, '\r');
    dir.write("LF.LST", lineFeedsOnly);
    ConvertOptions options = convertOptions("1", {"A.LST", "NONE.LST", "LF.LST"});
    options.json = true;
    const BatchRun run = convertInBatch(options);
    EXPECT_EQ(run.status, 1);
    const std::regex objects(
        R"j(^\{"listing":"A.LST","status":"converted",.*"warnings":\[\]\}\n)j"
        R"j(\{"listing":"NONE.LST","status":"failed","failure":\{"code":53,"message":"NONE.LST: [^"]+ \(code 53\)"\},)j"
        R"j("converted":null,.*\}\n)j"
        R"j(\{"listing":"LF.LST","status":"refused","converted":"LF.BBS",.*"warnings":\["line ends are LF alone; [^"]*"\]\}\n$)j");
    EXPECT_TRUE(std::regex_search(run.results, objects)) << run.results;
}

TEST(BatchConversionTest, WarnsWhenATypesMarkerFindsNoAreaAndStillSucceeds)
{
    TempDir dir;
    dir.write("ZORLX.CFG", crlfLines({"Areas", "10", "2", "34", "7", "Section"}));
    dir.write("FILES.LST", listing);
    const BatchRun areas = convertInBatch(convertOptions("1", {"FILES.LST"}));
    EXPECT_EQ(areas.status, 0);
    EXPECT_EQ(areas.messages, "zorlx: FILES.LST: warning: no line holds the type's area marker \"Section\"\n");
}

// The first lines of the example listing, up to and without line `end`.
std::string listingLinesBefore(int end)
{
    std::size_t at = 0;
    for (int line = 1; line < end; ++line)
        at = listing.find('\n', at) + 1;
    return listing.substr(0, at);
}

TEST(BatchConversionTest, AResultThatLooksBrokenLeavesTheEarlierConvertedListingUnlessForced)
{
    std::string lineFeedsOnly = listingLinesBefore(30);
    std::erase(lineFeedsOnly, '\r');
    std::string unprintable;
    for (int line = 0; line < 40; ++line)
        unprintable += "PK\x03\x04\x14\x02\x08\x1f\x8b\xe1\r\n";
    struct Case {
        const char* description;
        std::string listing;
        int type;
        std::string finding;
    };
    const Case cases[] = {
        {"LF line ends", lineFeedsOnly, 1,
         "line ends are LF alone; convert them to CR LF (for instance `sed -i 's/$/\\r/' FILE`)"},
        {"NUL bytes", std::string("MZ\x90\0\x03\0\0\0", 8) + listingLinesBefore(60), 1,
         "this is no text listing: it holds NUL bytes"},
        {"few printable lines", unprintable, 1, "this is no text listing: only 0 of its first 40 lines are text"},
        {"no file record", listing, 2, "no file record found (no line has its dot at column 9)"},
        {"far fewer records", listingLinesBefore(20), 1,
         "11 file records, far fewer than the 240 of the FILES.BBS it would replace"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZORLX.CFG", configuration);
        dir.write("FILES.LST", listing);
        ASSERT_EQ(convertInBatch(convertOptions("1", {"FILES.LST"})).status, 0);
        const std::string earlier = dir.read("FILES.BBS");
        dir.write("FILES.LST", c.listing);

        const BatchRun refused = convertInBatch(convertOptions(std::to_string(c.type), {"FILES.LST"}));
        EXPECT_EQ(refused.status, 1) << c.description;
        EXPECT_EQ(refused.results, "") << c.description;
        EXPECT_NE(refused.messages.find("zorlx: FILES.LST: " + c.finding), std::string::npos)
            << c.description << ": " << refused.messages;
        EXPECT_TRUE(refused.messages.ends_with(
            "zorlx: FILES.LST: not converted: FILES.BBS is left as it was (--force puts the result in place)\n"))
            << c.description << ": " << refused.messages;
        EXPECT_EQ(dir.read("FILES.BBS"), earlier) << c.description;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"FILES.BBS", "FILES.LST", "ZORLX.CFG"})) << c.description;

        ConvertOptions options = convertOptions(std::to_string(c.type), {"FILES.LST"});
        options.force = true;
        const BatchRun forced = convertInBatch(options);
        EXPECT_EQ(forced.status, 0) << c.description << ": " << forced.messages;
        EXPECT_NE(forced.messages.find("zorlx: FILES.LST: warning: " + c.finding), std::string::npos)
            << c.description << ": " << forced.messages;
        EXPECT_NE(dir.read("FILES.BBS"), earlier) << c.description;
    }
}

TEST(BatchConversionTest, AListingThatShrankByLessThanTheRuleReplacesTheEarlierResult)
{
    TempDir dir;
    dir.write("ZORLX.CFG", configuration);
    dir.write("FILES.LST", listing);
    ASSERT_EQ(convertInBatch(convertOptions("1", {"FILES.LST"})).status, 0);
    dir.write("FILES.LST", listingLinesBefore(90)); // the first two of eight areas
    const BatchRun run = convertInBatch(convertOptions("1", {"FILES.LST"}));
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_EQ(run.messages, "");
}

TEST(BatchConversionTest, ATypeOrConfigurationThatCannotServeEndsTheRunBeforeAnyListing)
{
    struct Case {
        std::string configuration;
        std::optional<std::string> type;
        int status;
        std::string message;
    };
    const std::string oneType = crlfLines({"Only", "10", "2", "34", "9", "File Area"});
    const Case cases[] = {
        {oneType, std::nullopt, 0, ""},
        {configuration, std::nullopt, 2,
         "zorlx: ZORLX.CFG holds 4 types: choose one with --type (`zorlx check` lists them)\n"},
        {configuration, "5", 2,
         "zorlx: --type 5: no such type in ZORLX.CFG (4 types, numbered from 1; `zorlx check` lists them)\n"},
        {configuration, "nothing", 2,
         "zorlx: --type nothing: no such type in ZORLX.CFG (4 types, numbered from 1; `zorlx check` lists them)\n"},
        {oneType + ";\r\n", "1", 1,
         "zorlx: ZORLX.CFG:7: the file ends inside a type, or lines follow the last one (`zorlx check` explains) "
         "(code 62)\n"},
        {crlfLines({"Big", "10", "99999", "34", "9", "File Area"}), "1", 1,
         "zorlx: ZORLX.CFG:3: a number outside -32768 to 32767 (code 6)\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZORLX.CFG", c.configuration);
        dir.write("FILES.LST", listing);
        ConvertOptions options = convertOptions("", {"FILES.LST"});
        options.type = c.type;
        const BatchRun run = convertInBatch(options);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_EQ(run.messages, c.message);
        EXPECT_EQ(dir.exists("FILES.BBS"), c.status == 0) << c.message;
    }
}

TEST(BatchConversionTest, FindsFilesByDosNameRulesWhateverTheirCaseAndLength)
{
    TempDir dir;
    std::filesystem::create_directories("Listings of the board/for the nightly run");
    dir.write("ZORLX.CFG", configuration);
    dir.write("Listings of the board/for the nightly run/Files.lst", listing);
    const BatchRun longPath =
        convertInBatch(convertOptions("1", {"listings of the board/for the nightly run/files.lst"}));
    EXPECT_EQ(longPath.status, 0) << longPath.messages;
    EXPECT_TRUE(longPath.results.starts_with("listings of the board/for the nightly run/files.lst -> "
                                             "Listings of the board/for the nightly run/FILES.BBS: "))
        << longPath.results;

    std::filesystem::create_directory("conf");
    dir.write("conf/types.cfg", crlfLines({"Only", "10", "2", "34", "9", "File Area"}));
    dir.write("FILES.LST", listing);
    ConvertOptions options = convertOptions("1", {"FILES.LST"});
    options.typeFiles.configuration = "conf/types.cfg";
    EXPECT_EQ(convertInBatch(options).status, 0);
    options.typeFiles.configuration = "conf/.types.cfg";
    EXPECT_EQ(convertInBatch(options).messages,
              "zorlx: conf/.types.cfg: a name holds at most one dot, and not at its start (code 64)\n");
}

// A file held open, and so locked, by the test for as long as a case runs.
class HeldFile {
public:
    HeldFile() = default;
    HeldFile(const char* name, int lock) : fd_(::open(name, O_RDONLY))
    {
        EXPECT_EQ(::flock(fd_, lock | LOCK_NB), 0) << name;
    }
    HeldFile(HeldFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    HeldFile& operator=(HeldFile&&) = delete;
    ~HeldFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_ = -1;
};

void makeSocket(const char* name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(BatchConversionTest, AFailureNamesTheFileAndSaysWhyInWordsWithItsCodeAndChangesNothing)
{
    struct Case {
        const char* description;
        HeldFile (*setup)(const TempDir&);
        std::string listing;
        std::string message;
        std::string type = "1";
    };
    const auto nothing = [](const TempDir&) { return HeldFile(); };
    const auto example = [](const TempDir& d) {
        exampleListing(d);
        return HeldFile();
    };
    const Case cases[] = {
        {"a missing listing", nothing, "AREA3.LST", "AREA3.LST: no such file (code 53)"},
        {"a missing folder", nothing, "NODIR/X.LST", "NODIR/X.LST: no such folder (code 76)"},
        {"another drive", nothing, "x:y.lst", "x:y.lst: no drive X: (only C: stands for /) (code 68)"},
        {"no extension",
         [](const TempDir& d) {
             d.write("DIR89", listing);
             return HeldFile();
         },
         "DIR89", "DIR89: a listing needs an extension; rename it, for instance to DIR89.LST (code 5)"},
        {"a dot in a folder's name only",
         [](const TempDir& d) {
             std::filesystem::create_directory("DIR.X");
             d.write("DIR.X/FILES", listing);
             d.write("DIR.BBS", "an unrelated file\r\n");
             return HeldFile();
         },
         "DIR.X/FILES", "DIR.X/FILES: a listing needs an extension; rename it, for instance to FILES.LST (code 5)"},
        {"the converted listing's name",
         [](const TempDir& d) {
             d.write("FILES.BBS", listing);
             return HeldFile();
         },
         "FILES.BBS",
         "FILES.BBS: the converted listing would replace it; rename it, for instance to FILES.LST (code 58)"},
        {"a link from the converted listing's name",
         [](const TempDir& d) {
             exampleListing(d);
             std::filesystem::create_symlink("FILES.LST", "FILES.BBS");
             return HeldFile();
         },
         "FILES.LST",
         "FILES.LST: FILES.BBS, the converted listing's name, is a link to it; remove the link or rename the "
         "listing (code 58)"},
        {"the intermediate file's name",
         [](const TempDir& d) {
             d.write("FILES.TMP", listing);
             return HeldFile();
         },
         "FILES.TMP",
         "FILES.TMP: the intermediate file would overwrite it; rename it, for instance to FILES.LST (code 55)"},
        {"a socket",
         [](const TempDir&) {
             makeSocket("S.LST");
             return HeldFile();
         },
         "S.LST", "S.LST: not a regular file (code 68)"},
        {"a FIFO",
         [](const TempDir&) {
             EXPECT_EQ(::mkfifo("F.LST", 0600), 0);
             return HeldFile();
         },
         "F.LST", "F.LST: not a regular file (code 75)"},
        {"a device",
         [](const TempDir&) {
             std::filesystem::create_symlink("/dev/null", "DEV.LST");
             return HeldFile();
         },
         "DEV.LST", "DEV.LST: not a regular file (code 75)"},
        {"a folder",
         [](const TempDir&) {
             std::filesystem::create_directory("D.LST");
             return HeldFile();
         },
         "D.LST", "D.LST: it is a folder, not a file (code 75)"},
        {"a listing another program holds",
         [](const TempDir& d) {
             exampleListing(d);
             return HeldFile("FILES.LST", LOCK_EX);
         },
         "FILES.LST", "FILES.LST: another program is converting or holds this listing (code 70)"},
        {"a listing another run converts",
         [](const TempDir& d) {
             exampleListing(d);
             d.write("FILES.TMP", "");
             return HeldFile("FILES.TMP", LOCK_EX);
         },
         "FILES.LST", "FILES.LST: another program is converting or holds this listing (code 70)"},
        {"a converted listing another program holds",
         [](const TempDir& d) {
             exampleListing(d);
             d.write("FILES.BBS", "yesterday's\r\n");
             return HeldFile("FILES.BBS", LOCK_SH);
         },
         "FILES.LST", "FILES.BBS: another program holds it (code 70)"},
        {"every hidden name for the new converted listing taken",
         [](const TempDir& d) {
             exampleListing(d);
             for (int attempt = 0; attempt < 100; ++attempt)
                 d.write(".FILES.BBS." + std::to_string(::getpid()) + "-" + std::to_string(attempt), "");
             return HeldFile();
         },
         "FILES.LST",
         "FILES.BBS: cannot create the hidden file that replaces it: every hidden name for it (.NAME.PID-N) is "
         "taken (code 67)"},
        {"several names that differ from it in case only",
         [](const TempDir& d) {
             d.write("Files.lst", listing);
             d.write("fILES.LST", listing);
             return HeldFile();
         },
         "files.lst",
         "files.lst: only names that differ in case match it (Files.lst, fILES.LST); give the one meant as it is "
         "spelt (code 53)"},
        {"a forbidden character", nothing, "A+B.LST", "A+B.LST: a name may not hold the character '+' (code 64)"},
        {"control bytes, escaped", nothing, "\x1B]2;PWNED\a.LST",
         R"(\x1B]2;PWNED\x07.LST: a name may not hold the character '\x1B' (code 64))"},
        {"a wildcard", example, "*.LST", "*.LST: a wildcard names no single file (code 64)"},
        {"a climb above the root", nothing, "/../X.LST", "/../X.LST: '..' goes above the root folder (code 64)"},
        {"a type's column that the passes cannot use", example, "FILES.LST",
         "FILES.LST: the type's dot column (1) is below 2 (code 5)", "4"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZORLX.CFG", configuration);
        const HeldFile held = c.setup(dir);
        const std::map<std::string, std::string> before = filesHere();
        const BatchRun run = convertInBatch(convertOptions(c.type, {c.listing}));
        EXPECT_EQ(run.status, 1) << c.description;
        EXPECT_EQ(run.messages, "zorlx: " + c.message + "\n") << c.description;
        EXPECT_EQ(run.outcome.files, before) << c.description;
    }
}

TEST(BatchConversionTest, OfNamesThatDifferInCaseOnlyTheOneGivenIsConverted)
{
    TempDir dir;
    dir.write("ZORLX.CFG", configuration);
    dir.write("files.lst", crlfLines({" ONE     .ZIP" + std::string(20, ' ') + "the lower-case listing"}));
    dir.write("FILES.LST", listing);
    const BatchRun lower = convertInBatch(convertOptions("1", {"files.lst"}));
    EXPECT_EQ(lower.status, 0) << lower.messages;
    EXPECT_TRUE(lower.results.starts_with("files.lst -> FILES.BBS: "))
        << lower.results;
    EXPECT_EQ(dir.read("FILES.BBS"), crlfLines({"ONE.ZIP the lower-case listing"}));

    const BatchRun upper = convertInBatch(convertOptions("1", {"FILES.LST"}));
    EXPECT_TRUE(upper.results.starts_with("FILES.LST -> FILES.BBS: 932 records read")) << upper.results;
}

TEST(BatchConversionTest, AMissingDefaultConfigurationIsSaidWithTheFolderItWasLookedForIn)
{
    TempDir dir;
    exampleListing(dir);
    const std::string expected = "zorlx: no ZORLX.CFG in " + std::filesystem::current_path().string() +
                                 " (give --config FILE, or --types FILE for a types file alone)"
                                 " (code 53)\n";
    EXPECT_EQ(convertInBatch(convertOptions("1", {"FILES.LST"})).messages, expected);
    ConvertOptions options = convertOptions("1", {"FILES.LST"});
    options.typeFiles.configuration = "other.cfg";
    EXPECT_EQ(convertInBatch(options).messages, "zorlx: other.cfg: no such file (code 53)\n");
}

TEST(BatchConversionTest, NamesAndTextsFromFilesReachTheOutputWithTheirControlBytesEscaped)
{
    TempDir dir;
    dir.write("ZORLX.CFG", crlfLines({"Areas", "10", "2", "34", "7", "\x1B]2;X\a"}));
    dir.write("X\x9B" "2J.LST", listing);
    const BatchRun run = convertInBatch(convertOptions("1", {"X\x9B" "2J.LST"}));
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_TRUE(run.results.starts_with(R"(X\x9B2J.LST -> X\x9B2J.BBS: )")) << run.results;
    EXPECT_EQ(run.messages, R"(zorlx: X\x9B2J.LST: warning: no line holds the type's area marker "\x1B]2;X\x07")"
                            "\n");
    ConvertOptions options = convertOptions("1", {"X\x9B" "2J.LST"});
    options.json = true;
    const std::string json = convertInBatch(options).results;
    EXPECT_TRUE(json.starts_with(R"({"listing":"X\udc9b2J.LST",)")) << json;
    EXPECT_NE(json.find(R"("converted":"X\udc9b2J.BBS",)"), std::string::npos) << json;
}

} // namespace
