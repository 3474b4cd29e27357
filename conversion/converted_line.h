#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "conversion/intermediate_lines.h"
#include "conversion/listing_type.h"
#include "services/text/text_rules.h"

// The converted listing's form of an intermediate-file line: a rule line as
// it stands, an area header without its flag, a file record as its compacted
// name field, one blank (recordSeparator) and its description without its
// leading blanks.
struct ConvertedLine {
    IntermediateLine kind;
    std::string_view head;        // the rule line, the header or the compacted name
    std::string_view description; // a file record's, behind its separator
};

inline constexpr std::string_view recordSeparator = " ";

inline constexpr int nameFieldLength = 12;

// Room for a compacted name field: a whole field is compacted eight bytes at
// a time, the second eight at most eight bytes in.
inline constexpr std::size_t nameRoomSize = 16;
using NameRoom = std::array<char, nameRoomSize>;

// The most bytes that building the converted form of a line of `length`
// bytes takes, its name compacted in a room of nameRoomSize.
constexpr std::size_t roomToConvert(std::size_t length)
{
    return nameRoomSize + recordSeparator.size() + length;
}

// The name field (at most nameFieldLength bytes) with every blank removed,
// written into room for nameRoomSize bytes.
std::string_view compactNameInto(std::string_view field, char* room);

// The converted form of line, a file record's name compacted into nameRoom
// (room for nameRoomSize bytes). Inline: the reformatting asks it of every
// line, and most are file records.
inline ConvertedLine convertLine(std::string_view line, const ListingType& type, const IntermediateMarks& marks,
                                 char* nameRoom)
{
    switch (marks.kindOf(line)) {
    case IntermediateLine::rule:
        return {IntermediateLine::rule, line, {}};
    case IntermediateLine::areaHeader:
        return {IntermediateLine::areaHeader, line.substr(marks.flag.size()), {}};
    case IntermediateLine::fileRecord:
        break;
    }
    // The name field is taken first, so a bad name column fails before a bad
    // description column.
    const std::string_view name = compactNameInto(midPart(line, type.nameColumn, nameFieldLength), nameRoom);
    return {IntermediateLine::fileRecord, name,
            trimLeading(midPart(line, type.descriptionColumn, static_cast<int>(line.size())))};
}
