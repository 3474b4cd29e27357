#include "conversion/configuration_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "conversion/type_table_loader.h"
#include "support/file_lines.h"
#include "support/temp_dir.h"

namespace {

using Fault = ConfigurationFault;

const std::string goodEntry = crlfLines({"Standard", "10", "2", "34", "9", "File Area"});

// The findings on a configuration file of these bytes, read as the loader
// reads it.
std::vector<ConfigurationFinding> findingsOn(const std::string& bytes, ConfigurationCheck& check)
{
    TempDir dir;
    dir.write("ZORLX.CFG", bytes);
    TextFile files;
    check = checkConfiguration(readConfigurationLines(files, files.openForReading("ZORLX.CFG")));
    return check.findings;
}

// Whether the loader itself fails on the bytes.
bool loaderFails(const std::string& bytes)
{
    TempDir dir;
    dir.write("ZORLX.CFG", bytes);
    TextFile files;
    TypeTable table;
    ConfigurationPlace place;
    try {
        loadTypeTable(
            files, files.openForReading("ZORLX.CFG"), table, [](std::int32_t, std::string_view) {}, place);
    } catch (const Failure&) {
        return true;
    }
    return false;
}

std::string manyEntries(int count)
{
    std::string bytes;
    for (int entry = 0; entry < count; ++entry)
        bytes += goodEntry;
    return bytes;
}

TEST(ConfigurationCheckTest, ExplainsEachFindingWithItsLineAndAgreesWithTheLoaderOnFailing)
{
    struct Case {
        const char* description;
        std::string bytes;
        ConfigurationFinding expected; // fault, line, entry, count
    };
    const Case cases[] = {
        {"LF line ends", "Standard\n10\n2\n34\n9\nFile Area\n", {Fault::lineFeedsInLine, 1, 0, 6}},
        {"an entry cut short, told at its name, not at the comment before it",
         goodEntry + crlfLines({"; next", "Plain", "9", "1"}),
         {Fault::entryCutShort, 8, 2, 3}},
        {"a comment after the last entry", goodEntry + crlfLines({"; the end"}), {Fault::linesAfterLastEntry, 7, 0, 0}},
        {"an empty line after the last entry", goodEntry + "\r\n", {Fault::linesAfterLastEntry, 7, 0, 0}},
        {"an overflowing number",
         crlfLines({"Big", "10", "40000", "34", "9", "File Area"}),
         {Fault::numberOverflows, 3, 1, 3}},
        {"a suffix that does not fit",
         crlfLines({"Odd", "10", "2.5%", "34", "9", "File Area"}),
         {Fault::numberMismatch, 3, 1, 3}},
        {"no number", crlfLines({"Words", "ten", "2", "34", "9", "File Area"}), {Fault::noNumber, 2, 1, 2}},
        {"dot column 1", crlfLines({"Low", "1", "2", "34", "9", "File Area"}), {Fault::dotColumnBelow2, 2, 1, 2}},
        {"name column 0", crlfLines({"Low", "10", "0", "34", "9", "File Area"}), {Fault::nameColumnBelow1, 3, 1, 3}},
        {"description column 0",
         crlfLines({"Low", "10", "2", "0", "9", "File Area"}),
         {Fault::descriptionColumnBelow1, 4, 1, 4}},
        {"a negative marker length",
         crlfLines({"Neg", "10", "2", "34", "-1", "File Area"}),
         {Fault::negativeMarkerLength, 5, 1, 5}},
        {"a marker length below the marker's",
         crlfLines({"Short", "10", "2", "34", "4", "File Area"}),
         {Fault::markerNeverMatches, 6, 1, 4}},
        {"a marker length with no marker",
         crlfLines({"Empty", "10", "2", "34", "3", ""}),
         {Fault::markerNeverMatches, 6, 1, 3}},
        {"a marker length above the marker's",
         crlfLines({"Long", "10", "2", "34", "12", "File Area"}),
         {Fault::markerOnlyAtLineEnd, 6, 1, 12}},
        {"a tenth type", manyEntries(10), {Fault::beyondMenu, 55, 10, 0}},
        {"a control byte in a name",
         crlfLines({"Tab\tbed", "10", "2", "34", "9", "File Area"}),
         {Fault::controlBytesInName, 1, 1, 0}},
        {"a line too long to read", goodEntry + std::string(40'000, 'x'), {Fault::lineTooLong, 7, 0, 0}},
    };
    for (const Case& c : cases) {
        ConfigurationCheck check;
        const std::vector<ConfigurationFinding> findings = findingsOn(c.bytes, check);
        ASSERT_FALSE(findings.empty()) << c.description;
        const auto found = std::ranges::find(findings, c.expected.fault, &ConfigurationFinding::fault);
        ASSERT_NE(found, findings.end()) << c.description;
        EXPECT_EQ(found->line, c.expected.line) << c.description;
        EXPECT_EQ(found->entry, c.expected.entry) << c.description;
        EXPECT_EQ(found->count, c.expected.count) << c.description;
        const bool failing =
            std::ranges::any_of(findings, [](const ConfigurationFinding& f) { return failsTheLoad(f.fault); });
        EXPECT_EQ(failing, loaderFails(c.bytes)) << c.description;
    }
}

TEST(ConfigurationCheckTest, AGoodFileHasNoFindingAndListsItsTypesInMenuOrder)
{
    ConfigurationCheck check;
    const std::string bytes = crlfLines({"; types"}) + goodEntry + crlfLines({";", "Plain", "9", "1", "14", "0", ""});
    EXPECT_TRUE(findingsOn(bytes, check).empty());
    ASSERT_EQ(check.types.size(), 2U);
    EXPECT_EQ(check.types[0].name, "Standard");
    EXPECT_EQ(check.types[0].marker, "File Area");
    EXPECT_EQ(check.types[1].name, "Plain");
    EXPECT_EQ(check.types[1].descriptionColumn, 14);
}

} // namespace
