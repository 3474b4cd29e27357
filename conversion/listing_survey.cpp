#include "conversion/listing_survey.h"

#include <algorithm>

namespace {

constexpr char endOfFileMark = 26;

bool isLineEnd(char byte)
{
    return byte == '\r' || byte == '\n';
}

// Listings in code page 437 use every byte from 32 up as a glyph, and some
// hold tabs, form feeds and the escape sequences of terminal colours.
bool isUnprintable(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    return code < 32 && byte != '\t' && byte != '\f' && byte != '\x1b';
}

void noteLineEnds(std::string_view bytes, ListingSurvey& survey)
{
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\r')
            ++survey.carriageReturns;
        else if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r'))
            ++survey.lineFeedsAlone;
    }
}

void noteLines(std::string_view bytes, ListingSurvey& survey)
{
    while (!bytes.empty()) {
        const auto end = static_cast<std::size_t>(std::ranges::find_if(bytes, isLineEnd) - bytes.begin());
        if (const std::string_view line = bytes.substr(0, end); !line.empty()) {
            ++survey.lines;
            survey.printableLines += std::ranges::none_of(line, isUnprintable) ? 1 : 0;
        }
        bytes.remove_prefix(std::min(bytes.size(), end + 1));
    }
}

} // namespace

ListingSurvey surveyBytes(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find(endOfFileMark));
    ListingSurvey survey;
    survey.zeroBytes = std::ranges::count(bytes, '\0');
    noteLineEnds(bytes, survey);
    noteLines(bytes, survey);
    return survey;
}

ListingSurvey surveyListing(TextFile& files, FileHandle listing)
{
    return surveyBytes(files.leadingBytes(listing, surveyedBytes));
}
