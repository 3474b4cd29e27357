#include "conversion/layout_inference.h"

#include <algorithm>
#include <memory>

#include "conversion/inference_reasons.h"
#include "conversion/line_statistics.h"
#include "conversion/name_statistics.h"
#include "conversion/types_file.h"
#include "services/text/cp437.h"
#include "services/text/utf8.h"

namespace {

// A reason as a TOML comment: its code page 437 bytes as the characters they
// stand for, in UTF-8.
std::string commentOf(std::string_view reason)
{
    std::string comment = "# ";
    for (char byte : reason)
        comment += encodeUtf8(byte == '\t' ? U' ' : cp437Glyph(static_cast<std::uint8_t>(byte)));
    return comment + "\n";
}

} // namespace

InferredLayout inferLayout(const LinePass& lines)
{
    NameStatistics names;
    lines([&](std::string_view line) { names.addLine(line); });
    NameDecision nameDecision = names.decide();
    LineStatistics rest(nameDecision.name, nameDecision.fields);
    lines([&](std::string_view line) { rest.addLine(line); });
    LineDecision lineDecision = rest.decide();

    InferredLayout inferred;
    inferred.layout.name = nameDecision.name;
    inferred.layout.fields = std::move(nameDecision.fields);
    inferred.layout.description = lineDecision.description;
    inferred.layout.continuation = std::move(lineDecision.continuation);
    inferred.layout.headers = std::move(lineDecision.headers);
    inferred.reasons = std::move(nameDecision.reasons);
    inferred.reasons.insert(inferred.reasons.end(), lineDecision.reasons.begin(), lineDecision.reasons.end());
    return inferred;
}

InferredLayout inferListingLayout(TextFile& files, std::string_view listing)
{
    std::int64_t lines = 0;
    bool cut = false;
    InferredLayout inferred = inferLayout([&](const std::function<void(std::string_view)>& visit) {
        const FileHandle file = files.openForReading(listing);
        TextFile::Reader input = files.reader(file);
        std::size_t bytes = 0;
        lines = 0;
        while (!input.atEnd() && !(cut = bytes >= sampleBytes)) {
            const std::string_view line = input.readLine();
            bytes += line.size() + 2;
            ++lines;
            visit(line);
        }
        files.closeFile(file);
    });
    if (cut)
        inferred.reasons.insert(inferred.reasons.begin(), "statistics over the first " + number(lines) +
                                                              " lines, the first " + number(sampleBytes >> 20) +
                                                              " MiB of the listing");
    return inferred;
}

bool isInferredType(std::string_view type)
{
    return type.size() == 4 && std::ranges::equal(type, std::string_view("auto"), [](char a, char b) {
               return (a | 0x20) == b;
           });
}

ListingType inferredType(TextFile& files, std::string_view listing)
{
    ListingType type;
    type.name = "auto";
    type.layout = std::make_shared<const RichLayout>(inferListingLayout(files, listing).layout);
    return type;
}

std::string suggestedDeclaration(std::string_view name, const InferredLayout& inferred)
{
    std::string text;
    for (const std::string& reason : inferred.reasons)
        text += commentOf(reason);
    return text + typeDeclaration(name, inferred.layout);
}
