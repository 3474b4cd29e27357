#pragma once

#include <string_view>
#include <vector>

#include "conversion/listing_type.h"
#include "conversion/marker_scanner.h"
#include "conversion/rich_layout.h"
#include "services/files/text_file.h"

// Tells the area headers of a listing under a richer type whose headers are
// all told by a marker (a start or a text anywhere), as RichLineRules does,
// while deciding only the lines that matter. A line holding a marker is a
// header when it is no ignored line, no continuation and no record; whether
// it may be a continuation hangs on the lines before it back to the last one
// that is no continuation's form, whose kind is worked out only when asked.
class MarkedAreaCount {
public:
    // Whether the layout's headers are all told by a marker.
    static bool fits(const RichLayout& layout);

    explicit MarkedAreaCount(const RichLayout& layout);
    MarkedAreaCount(const MarkedAreaCount&) = delete;
    MarkedAreaCount& operator=(const MarkedAreaCount&) = delete;

    // Take the next line of the listing, read from the buffer `ahead` (as
    // the reader gives it); true when it is an area header. The line must
    // stay where it lies until the next take or settle.
    bool take(std::string_view line, TextFile::BufferAhead ahead);

    // Work out what is known of the lines taken, before the last one taken
    // moves.
    void settle();

private:
    // After the lines taken: the last is a record or a continuation of one,
    // when known; else `deciding_` is the line that tells it.
    enum class After { record, other, decidedBy };

    bool isMarked(std::string_view line, TextFile::BufferAhead ahead);
    bool afterRecord();
    bool isRecord(std::string_view line) const;

    const RichLayout& layout_;
    // A text searched anywhere is searched in the read buffer, as a
    // configuration type's marker is; the other rules in each line.
    std::vector<ListingType> searched_;
    std::vector<MarkerScanner> scanners_;
    RichLayout testedInLine_;
    After after_ = After::other;
    std::string_view deciding_;
};
