#pragma once

#include <cstddef>
#include <string_view>

#include "conversion/listing_type.h"
#include "conversion/marker_scanner.h"
#include "services/files/text_file.h"
#include "services/flow/error_code.h"

// What the extraction pass makes of a listing line.
enum class LineKind { fileRecord, areaHeader, dropped };
inline constexpr std::size_t lineKindCount = 3;

// Whether the line holds a lone "." at dotColumn with at least one character
// behind it. Inline: the extraction asks it of nearly every line.
inline bool isFileRecord(std::string_view line, const ListingType& type)
{
    const int column = type.dotColumn;
    // The character before the dot column is looked at for every line, so a
    // dot column of 1 or less fails on the first line whatever the line holds.
    if (column < 2)
        raiseFailure(ErrorCode::illegalFunctionCall);
    const auto dot = static_cast<std::size_t>(column - 1);
    return dot + 1 < line.size() && line[dot] == '.' && line[dot - 1] != '.' && line[dot + 1] != '.';
}

// The kind of line, the one last read, with what the reader gives as the
// buffer ahead of it. A line that holds the marker and is a file record is a
// file record; a marker length that fails fails on a file record too. The
// file-record test comes first, since nearly every line it holds for needs
// no marker test. Inline: the extraction's bulk reading asks it of every
// line.
inline LineKind classify(std::string_view line, const ListingType& type, MarkerScanner& markers,
                         TextFile::BufferAhead ahead)
{
    const bool fileRecord = isFileRecord(line, type);
    if (fileRecord && type.markerLength >= 0)
        return LineKind::fileRecord;
    const bool areaHeader = type.markerLength != 0 && markers.holds(line, ahead);
    if (fileRecord)
        return LineKind::fileRecord;
    return areaHeader ? LineKind::areaHeader : LineKind::dropped;
}
