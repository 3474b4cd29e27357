#include "conversion/types_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace {

const char* const masterList = R"([[type]]
name = "Master list"
name_column = 1
extension = "required"
long_names = true
fields = ["size", "date", { text = "*", optional = true }, { kind = "count", optional = true }]
description_column = 32
ignore = ["Total of", "║ Files"]

[type.continuation]
prefix = "|"
column = 32
written = " | "

[[type.header]]
form = "between-rules"
rules = "═"

[[type.header]]
form = "followed-by"
text = "path:"

[[type]]
name = "Plain"
)";

TEST(TypesFileTest, aFileOfTwoTypesReadsEveryKeyIntoTheLayouts)
{
    const TypesFile file = parseTypesFile(masterList);
    ASSERT_TRUE(file.faults.empty()) << file.faults.front().line << ": " << file.faults.front().message;
    ASSERT_EQ(file.types.size(), 2u);
    EXPECT_EQ(file.types[0].name, "Master list");
    const RichLayout& layout = *file.types[0].layout;
    EXPECT_EQ(layout.name, (NameRule{1, true, true}));
    ASSERT_EQ(layout.fields.size(), 4u);
    EXPECT_EQ(layout.fields[0], (RecordField{FieldKind::size, "", false}));
    EXPECT_EQ(layout.fields[2], (RecordField{FieldKind::text, "*", true}));
    EXPECT_EQ(layout.fields[3], (RecordField{FieldKind::count, "", true}));
    EXPECT_EQ(layout.description.column, 32);
    EXPECT_EQ(layout.ignored, (std::vector<Text>{"Total of", "\xBA Files"})); // UTF-8 in the file, CP437 here
    EXPECT_EQ(layout.continuation.prefix, "|");
    EXPECT_EQ(layout.continuation.column, 32);
    EXPECT_EQ(layout.continuation.written, " | ");
    ASSERT_EQ(layout.headers.size(), 2u);
    EXPECT_EQ(layout.headers[0].form, HeaderForm::betweenRules);
    EXPECT_EQ(layout.headers[0].rules, "\xCD");
    EXPECT_EQ(layout.headers[1].form, HeaderForm::followedBy);
    EXPECT_EQ(layout.headers[1].text, "path:");
    EXPECT_EQ(*file.types[1].layout, RichLayout{}); // every key may be left out but the name
    EXPECT_EQ(file.types[0].markerLength, 0);
}

TEST(TypesFileTest, eachFaultIsReportedAtItsLineWithWhatToWriteInstead)
{
    struct Case {
        const char* text;
        std::int32_t line;
        const char* says;
    };
    const Case cases[] = {
        {"[[type]]\nname = \"A\"\nname_colum = 1\n", 3, "unknown key name_colum in a [[type]]: write one of name,"},
        {"[[type]]\nname = \"A\"\nname_column = -1\n", 3, "name_column must be a whole number from 0 to 32767"},
        {"[[type]]\nname = \"A\"\ndescription_column = 1.5\n", 3, "write description_column = 32"},
        {"[[type]]\n\nname_column = 1\n", 1, "this type has no name: write name ="},
        {"[[type]]\nname = \"\"\n", 2, "name is empty"},
        {"[[type]]\nname = \"A\"\nfields = [\"sise\"]\n", 3, "a field must be one of \"size\", \"date\""},
        {"[[type]]\nname = \"A\"\nfields = [{ kind = \"size\", text = \"*\" }]\n", 3, "either a kind or a text"},
        {"[[type]]\nname = \"A\"\nfields = \"size\"\n", 3, "fields must be a list in brackets"},
        {"[[type]]\nname = \"A\"\nextension = \"yes\"\n", 3, "extension must be one of \"optional\", \"required\""},
        {"[[type]]\nname = \"A €\"\n", 2, "no listing byte stands for (€)"},
        {"[[type]]\nname = \"A\"\n[type.continuation]\ncolumn = 4\n", 3, "needs an indent or a prefix"},
        {"[[type]]\nname = \"A\"\n[[type.header]]\nform = \"start\"\n", 3, "needs the text to look for"},
        {"[[type]]\nname = \"A\"\n[[type.header]]\nform = \"boxed\"\n", 4, "form must be one of \"start\""},
        {"[[type]]\nname = \"A\"\n[[type.header]]\ntext = \"x\"\n", 3, "this header has no form"},
        {"[type]\nname = \"A\"\n", 1, "type is not a list of tables: write [[type]] on the line that begins each type"},
        {"types = 1\n", 1, "unknown key types in the file"},
        {"[[type]]\nname = \"A\n", 2, "this is not TOML"},
        {"[[type]]\n# \xEF\xB3\xBF\n", 2, "which the TOML reader cannot take: write the line without it"},
        {"[[type]]\nname = \xE2\xB1\x9E\n", 2, "which the TOML reader cannot take: write the line without it"},
        // Characters the TOML reader takes for unreachable when it asks whether they are blanks
        {"[[type]]\nname = \xC3\xA9\n", 2, "this is not TOML"},
        {"[[type]]\nname = \"\"\"a\\\xC3\xA9\"\"\"\n", 2, "this is not TOML"},
        {"[[type]]\nname =2\"EEEE\xC4\xBA" "EEz\n", 2, "this is not TOML"},
        {"[[type]]\nn\xC3\xA9 = 1\n", 2, "this is not TOML"},
        {"[[type]]\nname = \"\xEE\x83\xA9\"\n", 2, "no listing byte stands for"}, // a stand-in's own range
    };
    for (const Case& c : cases) {
        const TypesFile file = parseTypesFile(c.text);
        ASSERT_FALSE(file.faults.empty()) << c.text;
        EXPECT_EQ(file.faults.front().line, c.line) << c.text;
        EXPECT_NE(file.faults.front().message.find(c.says), std::string::npos)
            << c.text << "\n" << file.faults.front().message;
        EXPECT_TRUE(file.types.empty()) << c.text;
    }
}

TEST(TypesFileTest, charactersBeyondAsciiInTextsAreTakenWhateverTheEscapesBeforeThem)
{
    const TypesFile file = parseTypesFile("[[type]]\nname = \"a\\\" \xC3\xA9\" # \xC3\xA9\n"
                                          "ignore = ['b\\', \"\"\"c\\\n  d\xC3\xA9\"\"\"]\n");
    ASSERT_TRUE(file.faults.empty()) << file.faults.front().message;
    EXPECT_EQ(file.types.front().name, "a\" \x82");
    EXPECT_EQ(file.types.front().layout->ignored, (std::vector<Text>{"b\\", "cd\x82"}));
}

TEST(TypesFileTest, aFaultyTypeIsLeftOutAndTheOthersKept)
{
    const TypesFile file = parseTypesFile("[[type]]\nname = \"A\"\n[[type]]\nname = \"B\"\nindent = 4\n"
                                          "[[type]]\nname = \"C\"\n");
    ASSERT_EQ(file.faults.size(), 1u);
    EXPECT_EQ(file.faults[0].line, 5);
    ASSERT_EQ(file.types.size(), 2u);
    EXPECT_EQ(file.types[1].name, "C");
}

TEST(TypesFileTest, aDeclarationReadsBackAsTheSameType)
{
    RichLayout layout;
    layout.name = {0, false, true};
    layout.fields = {{FieldKind::size, "", false},     {FieldKind::date, "", true}, {FieldKind::time, "", false},
                     {FieldKind::text, "A \"q\"\\", true}, {FieldKind::word, "", false}};
    layout.description.column = 0;
    layout.continuation = {31, "\xB3", 0, "\t", "  \xB3 "};
    layout.headers = {{HeaderForm::box, "", "\xCD\xC4"}, {HeaderForm::start, "Library ", "-"}};
    layout.ignored = {"Total", "\x82t\xE9"};
    const std::string declaration = typeDeclaration("Caller's capture \xBA", layout);
    const TypesFile file = parseTypesFile(declaration);
    ASSERT_TRUE(file.faults.empty()) << declaration << file.faults.front().message;
    ASSERT_EQ(file.types.size(), 1u);
    EXPECT_EQ(file.types[0].name, "Caller's capture \xBA");
    EXPECT_EQ(*file.types[0].layout, layout) << declaration;
}

TEST(TypesFileTest, theFileIsReadThroughTheFileServiceWhateverItsLineEnds)
{
    TempDir dir;
    for (const char* ending : {"\n", "\r\n"}) {
        dir.write("ZORLX.TOML", std::string("[[type]]") + ending + "name = \"A\"" + ending + "bad = 1" + ending);
        TextFile files;
        const TypesFile file = readTypesFile(files, "ZORLX.TOML");
        ASSERT_EQ(file.faults.size(), 1u);
        EXPECT_EQ(file.faults[0].line, 3);
    }
    EXPECT_EQ(typesFileBeside("/srv/board/ZORLX.CFG"), "/srv/board/ZORLX.TOML");
    EXPECT_EQ(typesFileBeside("ZORLX.CFG"), "ZORLX.TOML");
}

} // namespace
