// The layout inference over any listing: it ends, it gives the same layout
// and reasons every time, each choice within what a types file can say, and
// its suggestion, read back as a types file, is the layout it worked out.
//
// Input: the bytes of a listing, its lines ended by CR LF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/layout_inference.h"
#include "conversion/types_file.h"
#include "fuzz_input.h"

namespace {

std::vector<std::string_view> linesOf(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find("\r\n");
        lines.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 2);
    }
    return lines;
}

InferredLayout inferred(const std::vector<std::string_view>& lines)
{
    return inferLayout([&](const std::function<void(std::string_view)>& visit) {
        for (std::string_view line : lines)
            visit(line);
    });
}

bool columnFits(int column)
{
    return column >= 0 && column < 256;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> lines = linesOf({reinterpret_cast<const char*>(data), size});
    const InferredLayout first = inferred(lines);
    const InferredLayout again = inferred(lines);
    require(first.layout == again.layout && first.reasons == again.reasons, "the same lines give the same layout");

    const RichLayout& layout = first.layout;
    require(columnFits(layout.name.column) && columnFits(layout.description.column) &&
                columnFits(layout.continuation.column) && columnFits(layout.continuation.indent),
            "every column is one a line can have");
    for (const RecordField& field : layout.fields)
        require(field.kind != FieldKind::word && (field.kind == FieldKind::text) != field.text.empty(),
                "a field is of a kind the words are told by, a text field with its text");
    require(first.reasons.size() >= 5, "every choice has its reason");

    const TypesFile saved = parseTypesFile(suggestedDeclaration("Suggested", first));
    require(saved.faults.empty() && saved.types.size() == 1, "the suggestion is a types file without faults");
    require(*saved.types.front().layout == layout, "the suggestion reads back as the layout worked out");
    return 0;
}
