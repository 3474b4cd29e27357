#include "conversion/marked_area_count.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "conversion/rich_lines.h"

namespace {

// The lines the whole line rules take for area headers, by their number.
std::vector<std::int64_t> headersByRules(const RichLayout& layout, const std::vector<std::string>& lines)
{
    std::vector<std::int64_t> headers;
    const auto note = [&headers](const RichLine& line) {
        if (line.kind == RichLineKind::areaHeader)
            headers.push_back(line.number);
    };
    RichLineRules rules(layout);
    for (const std::string& line : lines)
        rules.take(line, note);
    rules.finish(note);
    return headers;
}

// The same by the count, the lines read from one buffer, settled after every
// settleEvery lines.
std::vector<std::int64_t> headersByCount(const RichLayout& layout, const std::vector<std::string>& lines,
                                         std::size_t settleEvery)
{
    std::string buffer; // the lines as a read buffer holds them, each ended by CR LF
    std::vector<std::size_t> starts;
    for (const std::string& line : lines) {
        starts.push_back(buffer.size());
        buffer += line + "\r\n";
    }
    std::vector<std::int64_t> headers;
    MarkedAreaCount count(layout);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view ahead = std::string_view(buffer).substr(starts[index]);
        if (count.take(ahead.substr(0, lines[index].size()), {ahead, 0}))
            headers.push_back(static_cast<std::int64_t>(index + 1));
        if ((index + 1) % settleEvery == 0)
            count.settle();
    }
    return headers;
}

// Lines of the kinds that matter to a marked header: records, indented and
// barred continuations, markers at the start and inside records,
// continuations and ignored lines, indented records, blanks, text.
const std::array<std::string, 14> lineForms = {
    " CACHE.COM    2461  11-02-94  needs",
    " NOTES.TXT  12  01-02-93  File Area notes",
    "                                 | VGA EGA source",
    "                                 File Area 3 listed",
    "                      | File Area four",
    "  File Area 2 : Door programs",
    "File Area 5",
    " Filename      Size    Date      Description",
    " Filename  File Area",
    "",
    "                      SFX50.COM  5122  09-25-92  program",
    "  39 files in this area",
    " README  File Area  no extension",
    "\t| File Area after a TAB",
};

RichLayout layoutOf(int variant)
{
    RichLayout layout;
    layout.name.column = variant % 2 == 0 ? 0 : 2;
    layout.name.extensionRequired = variant % 3 == 0;
    if (variant % 4 < 2)
        layout.fields = {{FieldKind::size, {}, false}, {FieldKind::date, {}, variant % 5 == 0}};
    layout.continuation.indent = variant % 7 < 4 ? 20 : 0;
    layout.continuation.prefix = variant % 7 >= 2 ? "|" : "";
    layout.continuation.column = variant % 11 == 0 ? 34 : 0;
    if (variant % 6 == 1)
        layout.continuation.after = "|";
    if (variant % 5 < 2)
        layout.ignored = {"Filename", "39 files"};
    layout.headers = {{HeaderForm::anywhere, "File Area"}};
    if (variant % 3 == 1)
        layout.headers = {{HeaderForm::start, "  File"}};
    if (variant % 3 == 2)
        layout.headers.push_back({HeaderForm::start, "File"});
    return layout;
}

TEST(MarkedAreaCountTest, tellsTheHeadersTheLineRulesTell)
{
    std::mt19937 random(17);
    std::uniform_int_distribution<std::size_t> form(0, lineForms.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 40);
    std::uniform_int_distribution<std::size_t> settle(1, 12);
    std::size_t headersSeen = 0;
    for (int variant = 0; variant < 66; ++variant) {
        const RichLayout layout = layoutOf(variant);
        ASSERT_TRUE(MarkedAreaCount::fits(layout));
        for (int listing = 0; listing < 60; ++listing) {
            std::vector<std::string> lines(length(random));
            for (std::string& line : lines)
                line = lineForms[form(random)];
            const std::vector<std::int64_t> expected = headersByRules(layout, lines);
            headersSeen += expected.size();
            ASSERT_EQ(headersByCount(layout, lines, settle(random)), expected)
                << "layout variant " << variant << ", listing " << listing;
        }
    }
    EXPECT_GT(headersSeen, 1000U); // the table reaches headers, not only other lines
}

TEST(MarkedAreaCountTest, fitsOnlyHeadersToldByAMarker)
{
    RichLayout layout = layoutOf(2);
    EXPECT_TRUE(MarkedAreaCount::fits(layout));
    for (const HeaderForm form :
         {HeaderForm::betweenRules, HeaderForm::box, HeaderForm::bracketed, HeaderForm::followedBy}) {
        layout.headers.push_back({form, "path:"});
        EXPECT_FALSE(MarkedAreaCount::fits(layout));
        layout.headers.pop_back();
    }
}

} // namespace
