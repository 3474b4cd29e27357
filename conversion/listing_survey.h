#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/files/text_file.h"

// What the first bytes of a listing tell about the file as a whole: whether
// its lines end in LF alone, which the line format does not take for a line
// end, and whether it looks like no text at all. A conversion of either makes
// a result nobody wants, whatever the type.
struct ListingSurvey {
    std::int64_t carriageReturns = 0; // each the end of a line
    std::int64_t lineFeedsAlone = 0;  // not behind a CR
    std::int64_t zeroBytes = 0;
    std::int64_t lines = 0;           // ended by CR or LF, empty ones not counted
    std::int64_t printableLines = 0;  // holding no control byte but tab, form feed and escape

    // More line feeds alone than line ends: a file from a system whose lines
    // end in LF.
    bool lineEndsLfAlone() const { return lineFeedsAlone > carriageReturns; }

    // A byte 0, which no text holds, or printable lines fewer than half of
    // all: the listing's lines measured held no unprintable line at all, the
    // programs, archives and libraries measured under a quarter.
    bool looksBinary() const { return zeroBytes != 0 || 2 * printableLines < lines; }
};

// How many of a listing's first bytes are looked at: as much as a conversion
// reads at a time, enough for hundreds of lines.
inline constexpr std::size_t surveyedBytes = 64 * 1024;

// The survey of bytes as they lie in a file, up to its end mark (26).
ListingSurvey surveyBytes(std::string_view bytes);

// The survey of the first bytes of a listing open for reading; it stays
// where its reading is.
ListingSurvey surveyListing(TextFile& files, FileHandle listing);
