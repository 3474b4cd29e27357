// The types file's reader over any text, and the rules of every type it
// reads over any listing. The reader must be deterministic, tell each fault
// at a line of the file with what to write instead, and read every type's
// declaration back as the same type. The rules must decide every line of
// the listing once, in order, with kept texts inside their line and a record
// named by a file name; and decide them the same on a second run, and when
// the second half of the lines is taken by fresh rules that go on from the
// state the first half left (as a listing decided in chunks is).
//
// Input: the types file's text, then a 0 byte, then the listing's lines,
// each ended by LF.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/rich_lines.h"
#include "conversion/types_file.h"
#include "fuzz_input.h"
#include "services/text/text.h"

namespace {

bool sameFile(const TypesFile& a, const TypesFile& b)
{
    auto sameType = [](const ListingType& x, const ListingType& y) {
        return x.name == y.name && x.layout && y.layout && *x.layout == *y.layout;
    };
    auto sameFault = [](const TypesFileFault& x, const TypesFileFault& y) {
        return x.line == y.line && x.message == y.message;
    };
    return std::ranges::equal(a.types, b.types, sameType) && std::ranges::equal(a.faults, b.faults, sameFault);
}

void checkFaults(const TypesFile& file, std::string_view text)
{
    const auto lines = static_cast<std::int32_t>(std::ranges::count(text, '\n') + 1);
    for (const TypesFileFault& fault : file.faults) {
        require(fault.line >= 1 && fault.line <= lines, "each fault is told at a line of the file");
        require(fault.message.find("write") != std::string::npos || fault.message.starts_with("this is not TOML"),
                "each fault says what to write instead, or that the text is no TOML");
    }
}

void checkDeclarations(const TypesFile& file)
{
    for (const ListingType& type : file.types) {
        const TypesFile again = parseTypesFile(typeDeclaration(type.name, *type.layout));
        require(again.faults.empty() && again.types.size() == 1, "a type's declaration reads back without a fault");
        require(again.types.front().name == type.name && *again.types.front().layout == *type.layout,
                "a type's declaration reads back as the same type");
    }
}

// What the rules decide, line by line, as text to compare between two runs;
// with `resumeAt`, the lines from that one on are taken by fresh rules that go
// on from the state the first ones left.
std::string decided(const RichLayout& layout, const std::vector<std::string_view>& lines,
                    std::optional<std::size_t> resumeAt = std::nullopt)
{
    std::string trace;
    std::int64_t expected = 1;
    RichLineRules rules(layout);
    auto note = [&](const RichLine& line) {
        // Resumed rules number their lines afresh.
        if (!resumeAt) {
            require(line.number == expected, "every line is decided once, in order");
            require(line.text == lines[static_cast<std::size_t>(line.number - 1)], "a decided line is the line as read");
        }
        ++expected;
        require(line.kept.empty() || (line.kept.data() >= line.text.data() &&
                                      line.kept.data() + line.kept.size() <= line.text.data() + line.text.size()),
                "a continuation's text lies inside its line");
        if (line.kind == RichLineKind::record)
            require(isFileName(line.record.name, layout.name), "a record is named by a file name");
        trace += std::to_string(static_cast<int>(line.kind)) + ":" + std::string(line.kept) + "|" +
                 std::string(line.record.name) + "|" + std::string(line.record.description) + "\n";
    };
    RichLineRules resumed(layout);
    RichLineRules* taking = &rules;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index == resumeAt) {
            resumed.resume(rules.state());
            taking = &resumed;
        }
        taking->take(lines[index], note);
    }
    taking->finish(note);
    require(expected == static_cast<std::int64_t>(lines.size()) + 1, "every line is decided");
    return trace;
}

std::vector<std::string_view> linesOf(std::string_view listing)
{
    std::vector<std::string_view> lines;
    while (!listing.empty()) {
        const std::size_t end = std::min(listing.find('\n'), listing.size());
        lines.push_back(listing.substr(0, end));
        listing.remove_prefix(std::min(end + 1, listing.size()));
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    const std::string_view text = input.substr(0, split);
    const std::vector<std::string_view> lines = linesOf(input.substr(std::min(split + 1, input.size())));

    const TypesFile file = parseTypesFile(text);
    require(sameFile(file, parseTypesFile(text)), "the same text reads as the same types and faults");
    checkFaults(file, text);
    checkDeclarations(file);
    for (const ListingType& type : file.types) {
        const std::string once = decided(*type.layout, lines);
        require(once == decided(*type.layout, lines), "the rules decide the same twice");
        require(once == decided(*type.layout, lines, lines.size() / 2),
                "rules that go on from another's state decide the rest the same");
    }
    return 0;
}
