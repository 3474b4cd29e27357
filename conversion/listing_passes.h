#pragma once

#include <string_view>

#include "conversion/conversion_counters.h"
#include "conversion/listing_type.h"
#include "conversion/progress_hook.h"
#include "services/files/text_file.h"
#include "services/flow/error_code.h"

// The two open files a pass streams between.
struct PassFiles {
    FileHandle input;
    FileHandle output;
};

// Count the line, let the progress know of it, then read it.
std::string_view readCountedLine(ConversionCounters& counters, TextFile::Reader& input, ProgressHook& progress);

// Write an area header framed by rule lines, its own line behind the flag.
void writeAreaBlock(TextFile::Writer& output, std::string_view header);

// Whether the line holds the type's marker, compared over markerLength
// characters from any position.
bool containsMarker(std::string_view line, const ListingType& type);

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

// The area-count pass: count the listing lines that hold the marker, then
// reopen the listing (enteredPath) as the pass input and set progressTotal.
void countAreas(const ListingType& type, ConversionCounters& counters, TextFile& files, PassFiles& pass,
                std::string_view enteredPath, ProgressHook progress);

// The extraction pass: copy file records and write area blocks into the
// intermediate file; closes both files.
void extractRecords(const ListingType& type, ConversionCounters& counters, TextFile& files, const PassFiles& pass,
                    ProgressHook progress);
