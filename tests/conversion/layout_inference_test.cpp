#include "conversion/layout_inference.h"

#include <gtest/gtest.h>

#include <vector>

#include "conversion/listing_conversion.h"
#include "conversion/types_file.h"
#include "support/every_few_lines.h"
#include "support/file_lines.h"
#include "support/temp_dir.h"

namespace {

RichLayout layoutOf(const std::string& declaration)
{
    const TypesFile file = parseTypesFile("[[type]]\nname = \"T\"\n" + declaration);
    EXPECT_TRUE(file.faults.empty()) << file.faults.front().message;
    return *file.types.front().layout;
}

InferredLayout inferredFrom(const std::vector<std::string>& lines)
{
    return inferLayout([&](const std::function<void(std::string_view)>& visit) {
        for (const std::string& line : lines)
            visit(line);
    });
}

std::string bytesOf(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

std::string converted(TempDir& dir, const ListingType& type)
{
    TextFile files;
    ConversionCounters counters;
    ConversionFiles opened = openConversionFiles(files, "FILES.LST");
    EveryFewLines progress(1, counters);
    runPasses(type, counters, files, opened, "FILES.LST", progress);
    return dir.read("FILES.BBS");
}

// One small listing of each layout family, with the layout it holds.
struct Case {
    const char* family;
    std::vector<std::string> lines;
    std::string layout;
    std::string record; // one record as the conversion writes it
};

const std::vector<Case> families = {
    {"a title bracketed in a rule, captions, size and date, continuations after a bar",
     {"=====[ Dir 2 Telecom News ]==========================",
      "NAME             SIZE    DATE    DESCRIPTION",
      "",
      "BTN001.ZIP      22746  02-19-92  1st issue of BTN",
      "BTN043.TXT      84627  01-01-92  BTN in text format, for those",
      "                               | that won't handle ZIP files",
      "                               | on their machines.",
      "1DIR.ZIP         7979   5-10-85  A SAMPLE OF THIS DOS SHELL",
      "==========[ DIR-3 Business ]=========================",
      "BCD-1.ZIP      263315  12-09-90  Business Digest Disk 1"},
     "name_column = 1\nextension = \"required\"\nfields = [\"size\", \"date\"]\n"
     "[type.continuation]\nprefix = \"|\"\ncolumn = 32\n[[type.header]]\nform = \"bracketed\"\n",
     "BTN043.TXT BTN in text format, for those"},
    {"a box per area, a new-file flag on the date, downloads in brackets, indented continuations",
     {"\xC9\xCD\xCD\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xBB",
      "\xBA \xB0\xB1\xB2 \xB3 #  1 \xB3   Odds and Ends   \xB3 \xB2\xB1\xB0 \xBA",
      "\xC7\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xB6",
      "\xBA Filename  \xB3  Size  \xB3  Date   \xB3 Description \xBA",
      "\xD3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBD",
      "1950S.ZIP        7571 19-Jul-91  [03] 1950's recipes",
      "800NUMS.ZIP      3574 11-Mar-91  [10] List of 800 numbers for all sorts of",
      "                                 services",
      "ADDICTIO.ZIP     4298 19-May-92\xFB [02] BBS Addiction",
      "WILDCAT.ZIP     55574 30-Jun-91  (No description available for this file.)",
      "",
      "\xFE\xFE\xFE Total files :     4 \xB3 New :     1"},
     "name_column = 1\nextension = \"required\"\nfields = [\"size\", \"date\", { kind = \"count\", optional = true }]\n"
     "[type.continuation]\nindent = 33\n[[type.header]]\nform = \"box\"\n",
     "ADDICTIO.ZIP BBS Addiction"},
    {"a title over a rule, a spaced date before the size that some records lack",
     {" General files",
      "--------------------------------------------------------------------",
      "BRAINWSH.ARC  9 Jun 88    23552 Article on brainwashing",
      "GRNSPAN.DOC  13 Oct 87     5504 Murray Rothbard on the F.E.D.",
      "NOLAN.ZIP     1 Jan 80    39958 Nolan Political Chart (same as above, but",
      "                                not compressed.)",
      "",
      " This is the NEWSLETTER files area",
      "--------------------------------------------------------------------",
      "SD_NLTR.089      7296 San Diego LP Chairman's newsletter",
      "                      report for August, 1989"},
     "name_column = 1\nextension = \"required\"\nfields = [{ kind = \"date\", optional = true }, \"size\"]\n"
     "[type.continuation]\nindent = 22\n[[type.header]]\nform = \"followed-by\"\ntext = \"---\"\n",
     "BRAINWSH.ARC Article on brainwashing"},
    {"a marker at the start of a header, sizes in kilobytes",
     {"File listing date: 03/15/93", "", "**** Telecomputing", "",
      "1291ECHO.ZIP   21k December, 1991 Austin, Texas bbs list.", "16550A_N.ZIP    3k Info on 16550A UART",
      "3FUGUES.ZIP    22k 3 Bach Fugues for Adlib/Soundblaster", "", "**** Utilities", "",
      "4DOS.ZIP      332k Replacement for COMMAND.COM"},
     "name_column = 1\nextension = \"required\"\nfields = [\"size\"]\n[[type.header]]\nform = \"start\"\n"
     "text = \"****\"\n",
     "3FUGUES.ZIP 3 Bach Fugues for Adlib/Soundblaster"},
    {"records of two lines, the description alone on the second, marks between the fields",
     {"Area 1: Users Files", "---------------------------------",
      "800NMBRS.ZIP  Size:    5073  Date: 05/18/91  D/L:   76", "    More tollfree data numbers", "",
      "ADULTNET.ZIP  Size:   14023  Date: 07/06/92  D/L:   38", "    ADultNets Policies and Node Application",
      "", "", "Area 2: Communications Files", "---------------------------------",
      "BINGO4.ZIP    Size:   24576  Date: 10/26/91  D/L:   10", "    Add sound to ZMODEM. Neat program!"},
     "name_column = 1\nextension = \"required\"\n"
     "fields = [{ text = \"Size:\" }, \"size\", { text = \"Date:\" }, \"date\", { text = \"D/L:\" }, \"size\"]\n"
     "[type.continuation]\nindent = 4\n[[type.header]]\nform = \"followed-by\"\ntext = \"---\"\n",
     "800NMBRS.ZIP More tollfree data numbers"},
    {"a caller's capture: a mark before each description, marked continuations, a statistics line",
     {"\xAF\xAF Searching area => Damage, INC. Releases #1", " ", "COLDBOOT.ZIP :  0 Pts:Coldboot",
      "                            :Courtesy of Damage, INC.",
      "2093 bytes : 5 Dls : ULed on 04/06/97 : ULed by Blackened #1", " ",
      "DAMAPP.ZIP   :  1 Pts:Damage, INC. Application Generator.",
      "                            :Courtesy of Damage, INC.",
      "11592 bytes : 5 Dls : ULed on 08/26/97 : ULed by Blackened #1"},
     "name_column = 1\nextension = \"required\"\nfields = [{ text = \":\" }, \"size\"]\ndescription_column = 23\n"
     "[type.continuation]\nprefix = \":\"\ncolumn = 29\n[[type.header]]\nform = \"start\"\ntext = \"\xC2\xBB\xC2\xBB\"\n",
     "COLDBOOT.ZIP Coldboot"},
    {"sections between rules told by their start, long names, prose no record",
     {"-----------------------------------------------------------------------------",
      "--------------------- Section   1 'Cli-Utilities       ' --------------------", "",
      "ACLI_219.LZH      36584 21-Sep-92  [0] AutoCLI v2.19 by Nic Wilson. Mouseacc,",
      "                                       screenblanker etc etc.",
      "STARTUP20.LHA     10290 07-Mar-92  [6] Choose among 10 startup-sequences.", "",
      "84 files. 2475196 bytes.", "-----------------------------------------------------------------------------",
      "", "-----------------------------------------------------------------------------",
      "--------------------- Section   2 'WB-Utilities        ' --------------------", "",
      "AMIBUG.LZH         1459 23-Aug-91  [10] A bug crawls over the screen"},
     "name_column = 1\nextension = \"required\"\nlong_names = true\nfields = [\"size\", \"date\", \"count\"]\n"
     "[type.continuation]\nindent = 39\n[[type.header]]\nform = \"start\"\n"
     "text = \"--------------------- Section \"\n",
     "STARTUP20.LHA Choose among 10 startup-sequences."},
};

TEST(LayoutInferenceTest, findsTheLayoutOfEachFamily)
{
    for (const Case& c : families)
        EXPECT_EQ(typeDeclaration("T", inferredFrom(c.lines).layout), typeDeclaration("T", layoutOf(c.layout)))
            << c.family;
}

TEST(LayoutInferenceTest, aSavedSuggestionConvertsAsTheInferredLayoutDoes)
{
    for (const Case& c : families) {
        TempDir dir;
        dir.write("FILES.LST", bytesOf(c.lines));
        TextFile files;
        const std::string automatic = converted(dir, inferredType(files, "FILES.LST"));
        const TypesFile saved = parseTypesFile(suggestedDeclaration("Saved", inferListingLayout(files, "FILES.LST")));
        ASSERT_TRUE(saved.faults.empty()) << c.family << ": " << saved.faults.front().message;
        EXPECT_EQ(converted(dir, saved.types.front()), automatic) << c.family;
        EXPECT_NE(automatic.find("\r\n" + c.record + "\r\n"), std::string::npos) << c.family << "\n" << automatic;
    }
}

TEST(LayoutInferenceTest, eachChoiceComesWithItsReasonAsAComment)
{
    const InferredLayout inferred = inferredFrom(families.front().lines);
    const std::string declaration = suggestedDeclaration("Saved", inferred);
    EXPECT_NE(declaration.find("# continuation lines start with \"|\" at column 32: 2 of 2"), std::string::npos)
        << declaration;
    EXPECT_NE(declaration.find("# name at column 1: 4 of 4 lines"), std::string::npos) << declaration;
    EXPECT_EQ(declaration.find("\xAF"), std::string::npos); // code page 437 is written as UTF-8
}

TEST(LayoutInferenceTest, aListingWithoutFileNamesGivesALayoutThatFindsNoRecord)
{
    const InferredLayout inferred = inferredFrom({"Just some prose.", "", "  Nothing here is a file name"});
    EXPECT_TRUE(inferred.layout.fields.empty());
    EXPECT_TRUE(inferred.layout.headers.empty());
    EXPECT_FALSE(inferred.reasons.empty());
}

} // namespace
