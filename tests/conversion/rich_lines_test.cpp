/*
 * Checks how the rules of a layout sort the lines of a listing into records, continuations, area
 * headers and dropped lines. Each case gives a declaration, the lines and the decision expected
 * for each line. The declaration is parsed into a layout, the lines are fed one by one to
 * RichLineRules, and a callback collects the decisions. Every case runs twice, once with the same
 * rules throughout and once with fresh rules resumed from the saved state before each line, and
 * both runs must give the same. A decision may come later than its line, so finish() must follow
 * the last line.
 */
#include "conversion/rich_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "conversion/types_file.h"

namespace {

using Kind = RichLineKind;

// The layout of a [[type]] table written without its first two lines.
RichLayout layoutOf(const std::string& declaration)
{
    const TypesFile file = parseTypesFile("[[type]]\nname = \"T\"\n" + declaration);
    EXPECT_TRUE(file.faults.empty()) << declaration << file.faults.front().message;
    // With no type parsed, a default layout is returned, so the failed expectation above is
    // reported without calling front() on an empty list.
    return file.types.empty() ? RichLayout{} : *file.types.front().layout;
}

// Owns its text, so a decision can be compared after the line it came from is gone.
struct Decided {
    Kind kind;
    std::string kept; // a continuation's text, a record's name and description, a header's line

    bool operator==(const Decided&) const = default;
};

// gtest prints decisions through this when a comparison fails. The kind shows as its number,
// because an enum class has no stream output of its own.
std::ostream& operator<<(std::ostream& out, const Decided& decided)
{
    return out << static_cast<int>(decided.kind) << " \"" << decided.kept << "\"";
}

// The lists lines and kinds run in parallel, one decision for each line, dropped lines included.
struct Case {
    const char* what;
    std::string declaration;
    std::vector<std::string> lines;
    std::vector<Decided> kinds;
};

// How the rules take the lines: all of them with the same rules, or each with
// fresh rules that go on from the state the rules before left, as a listing
// decided in parts is.
enum class Rules { same, resumedAtEachLine };

// Returns the decisions in the order the rules tell them. With the same rules throughout, the
// numbers must run 1, 2, 3 without a gap, so a line told twice, skipped or out of order fails here
// even if its kind is right.
std::vector<Decided> decide(const RichLayout& layout, const std::vector<std::string>& lines,
                            Rules way = Rules::same)
{
    std::vector<Decided> decided;
    std::int64_t expectedNumber = 1;
    auto note = [&](const RichLine& line) {
        if (way == Rules::same) { // resumed rules number their lines afresh
            EXPECT_EQ(line.number, expectedNumber++);
        }
        // Name and description are joined by a bar, so PKZIP.EXE with "The zipper" becomes
        // "PKZIP.EXE|The zipper" and a record without a description ends in the bar.
        if (line.kind == Kind::record)
            decided.push_back({line.kind, std::string(line.record.name) + "|" + std::string(line.record.description)});
        else if (line.kind == Kind::dropped)
            decided.push_back({line.kind, ""});
        else
            decided.push_back({line.kind, std::string(line.kept)});
    };
    std::optional<RichLineRules> rules(std::in_place, layout);
    for (const std::string& line : lines) {
        if (way == Rules::resumedAtEachLine) {
            // The state is copied out first, because emplace destroys the rules it came from.
            const RichLineRules::State state = rules->state();
            rules.emplace(layout);
            rules->resume(state);
        }
        rules->take(line, note);
    }
    // Tells the lines still waiting for a following line that never came. Without it a listing
    // ending in such a line would yield too few decisions.
    rules->finish(note);
    return decided;
}

// The kinds of the case's lines, the same whichever way the rules take them.
void expectKinds(const Case& c)
{
    const RichLayout layout = layoutOf(c.declaration);
    EXPECT_EQ(decide(layout, c.lines), c.kinds) << c.what;
    EXPECT_EQ(decide(layout, c.lines, Rules::resumedAtEachLine), c.kinds) << c.what << ", resumed at each line";
}

// Dropped lines are noted without their text, so this one value matches them all.
const Decided dropped{Kind::dropped, ""};

TEST(RichLinesTest, eachLayoutFamilyIsReadLineByLine)
{
    // Columns count from 1: GAME.ZIP follows two blanks and nine more come after it, so its
    // description starts at column 20 as declared. In the fixed-column case names must start at
    // column 3, so NOT.ZIP at column 1 and FAR.ZIP at column 4 are dropped. Optional fields may be
    // missing there, but NOTIME.ZIP lacks the time, which is required.
    const Case cases[] = {
        {"names at the line's start, size and date left out, description after them",
         "name_column = 1\nfields = [\"size\", \"date\"]\n",
         {"PKZIP.EXE   123,456 01-02-93 The zipper", "readme 12 1-2-93 no", "README   12 01/02/1993  Read me  ",
          "Hello there, this is prose.", "NOEXT 9 12-31-99", " INDENTED.ZIP 1 01-01-90 x"},
         {{Kind::record, "PKZIP.EXE|The zipper"}, dropped, {Kind::record, "README|Read me"}, dropped,
          {Kind::record, "NOEXT|"}, dropped}},
        {"the first word, an extension required, a description column",
         "extension = \"required\"\ndescription_column = 20\n",
         {"  GAME.ZIP         A game", "GAME  no extension", "A.B.C too many dots", "TOOLONGNAME.ZIP x",
          "LONG.ZIPX x", "BAD|NAME.ZIP x"},
         {{Kind::record, "GAME.ZIP|A game"}, dropped, dropped, dropped, dropped, dropped}},
        {"long names with more than one dot", "long_names = true\n",
         {"archive.tar.gz  a tarball", "Very_Long_Name.text x", "..hidden y", "trail. z"},
         {{Kind::record, "archive.tar.gz|a tarball"}, {Kind::record, "Very_Long_Name.text|x"}, dropped, dropped}},
        {"a name at a fixed column, an optional flag, a count in brackets and a text in place of the size",
         "name_column = 3\nfields = [{ text = \"*\", optional = true }, { kind = \"count\", optional = true }, "
         "{ text = \"OFF-LINE\", optional = true }, { kind = \"size\", optional = true }, \"time\"]\n",
         {"  NEW.ZIP * [12] 1,024 10:30 new one", "  OLD.ZIP OFF-LINE 09:15:59 gone", "NOT.ZIP 1 10:30 x",
          "   FAR.ZIP 1 10:30 x", "  NOTIME.ZIP 1 x"},
         {{Kind::record, "NEW.ZIP|new one"}, {Kind::record, "OLD.ZIP|gone"}, dropped, dropped, dropped}},
        {"a description after a TAB", "fields = [\"size\"]\n", {"TAB.ZIP\t100\tTabbed text\t"},
         {{Kind::record, "TAB.ZIP|Tabbed text"}}},
    };
    for (const Case& c : cases)
        expectKinds(c);
}

TEST(RichLinesTest, continuationLinesFollowTheirRecordInEachForm)
{
    // With an indent of 13, a line after 13 blanks continues the record and one after 12 is
    // dropped. A blank line ends the record, so the indented line after it has nothing to
    // continue. A prefix with no text behind it is still a continuation, with empty text. In the
    // last case the open record wins: NEEDS.DLL could be a name, yet it is taken as a
    // continuation.
    const Case cases[] = {
        {"indented", "name_column = 1\n[type.continuation]\nindent = 13\n",
         {"A.ZIP        first", "             second", "            too little", "B.ZIP b", "",
          "             after a blank line"},
         {{Kind::record, "A.ZIP|first"}, {Kind::continuation, "second"}, dropped, {Kind::record, "B.ZIP|b"}, dropped,
          dropped}},
        {"a bar at a column", "name_column = 1\n[type.continuation]\nprefix = \"|\"\ncolumn = 14\n",
         {"A.ZIP        first", "             | second", "             |", "  | wrong column"},
         {{Kind::record, "A.ZIP|first"}, {Kind::continuation, "second"}, {Kind::continuation, ""}, dropped}},
        {"the second line of a two-line record", "[type.continuation]\nprefix = \"Dwnlds:\"\nafter = \"|\"\n",
         {"A.ZIP first", "Dwnlds: 6  DL Time 00:00:04 | more of it", "Dwnlds: 2  DL Time 00:00:01",
          "", "Dwnlds: 1 | stray"},
         {{Kind::record, "A.ZIP|first"}, {Kind::continuation, "more of it"}, {Kind::continuation, ""}, dropped,
          dropped}},
        {"indented continuations that look like records", "name_column = 0\n[type.continuation]\nindent = 4\n",
         {"A.ZIP first", "    NEEDS.DLL to run", "B.ZIP"},
         {{Kind::record, "A.ZIP|first"}, {Kind::continuation, "NEEDS.DLL to run"}, {Kind::record, "B.ZIP|"}}},
    };
    for (const Case& c : cases)
        expectKinds(c);
}

TEST(RichLinesTest, areaHeadersAreToldByTheirLayout)
{
    // Some headers are known only from the line after them: " Utilities " is told once the second
    // rule or the path line is read, yet still before that line. The rules around a title may be
    // of different characters. A.ZIP also stands between two rules and stays a record, and a blank
    // line there is no title. A header keeps its whole line, with blanks, brackets or box sides.
    const Case cases[] = {
        {"a title between two rules", "[[type.header]]\nform = \"between-rules\"\n",
         {"----------", " Utilities ", "==========", "A.ZIP a", "----------", "", "----------", "-- --"},
         {dropped, {Kind::areaHeader, " Utilities "}, dropped, {Kind::record, "A.ZIP|a"}, dropped, dropped, dropped,
          dropped}},
        {"a title in a one-line box, not a box of totals", "ignore = [\"Total\"]\n[[type.header]]\nform = \"box\"\n",
         {"\xC9\xCD\xCD\xBB", "\xBA Games \xBA", "\xC8\xCD\xCD\xBC", "\xC9\xCD\xCD\xBB", "\xBA Total 3 \xBA",
          "\xC8\xCD\xCD\xBC", "\xBA Games \xBA"},
         {dropped, {Kind::areaHeader, "\xBA Games \xBA"}, dropped, dropped, dropped, dropped, dropped}},
        {"a title in brackets on a rule", "[[type.header]]\nform = \"bracketed\"\n",
         {"=====[ Utilities ]=====", "=====[  ]=====", "x[ y ]"},
         {{Kind::areaHeader, "=====[ Utilities ]====="}, dropped, dropped}},
        {"a title followed by its path, which is dropped",
         "[[type.header]]\nform = \"followed-by\"\ntext = \"path:\"\n",
         {"Utilities", "  path: \\UTIL", "A.ZIP a"},
         {{Kind::areaHeader, "Utilities"}, dropped, {Kind::record, "A.ZIP|a"}}},
        {"markers at the start and anywhere; a record holding one stays a record",
         "name_column = 1\nfields = [\"size\"]\n[[type.header]]\nform = \"start\"\ntext = \"Library \"\n"
         "[[type.header]]\nform = \"anywhere\"\ntext = \"file area\"\n",
         {"Library 12. Utilities", "  Library 3", "Scanning file area - Games", "A.ZIP 1 best file area"},
         {{Kind::areaHeader, "Library 12. Utilities"}, dropped, {Kind::areaHeader, "Scanning file area - Games"},
          {Kind::record, "A.ZIP|best file area"}}},
    };
    for (const Case& c : cases)
        expectKinds(c);
}

TEST(RichLinesTest, noiseIsDroppedAndEndsAContinuation)
{
    // The total is indented by 2, enough for a continuation, but the ignored text is decisive: the
    // line is dropped and closes A.ZIP's record. The next line, indented just as far, therefore
    // has no record to continue.
    expectKinds({"noise",
                 "fields = [\"size\", \"date\"]\nignore = [\"Total of\", \"Filename\"]\n"
                 "[type.continuation]\nindent = 2\n",
                 {"\fPage 2", "Filename   Size  Date     Description", "A.ZIP 1 01-01-90 a", "  Total of 3 files",
                  "  not a continuation: the total ended the record", "\xBA Filename \xBA"},
                 {dropped, dropped, {Kind::record, "A.ZIP|a"}, dropped, dropped, dropped}});
}

} // namespace
