#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "conversion/listing_type.h"
#include "conversion/marker_scanner.h"
#include "conversion/rich_layout.h"
#include "conversion/rich_lines.h"
#include "conversion/rich_record.h"
#include "services/files/text_file.h"

// Tells the area headers of a listing under a richer type whose headers are
// all told by a marker (a start or a text anywhere), as RichLineRules does,
// while deciding only the lines that matter. A line holding a marker is a
// header when it is no ignored line, no continuation and no record; whether
// it may be a continuation hangs on the lines before it. A line without a
// marker is only kept in view: what it is, is worked out when a marked line
// after it asks, or at a settle, back from the last line to the first that
// tells it by itself.
class MarkedAreaCount {
public:
    // Whether the layout's headers are all told by a marker.
    static bool fits(const RichLayout& layout);

    explicit MarkedAreaCount(const RichLayout& layout);
    MarkedAreaCount(const MarkedAreaCount&) = delete;
    MarkedAreaCount& operator=(const MarkedAreaCount&) = delete;

    // Take the next line of the listing, read from the buffer `ahead` (as
    // the reader gives it); true when it is an area header. The lines taken
    // must stay where they lie until the next settle.
    bool take(std::string_view line, TextFile::BufferAhead ahead)
    {
        if (!isMarked(line, ahead)) {
            unmarked_.push_back(line);
            return false;
        }
        return takeMarked(line);
    }

    // Work out what is known of the lines taken, before they move.
    void settle();

private:
    bool isMarked(std::string_view line, TextFile::BufferAhead ahead)
    {
        return (!testedInLine_.headers.empty() && holdsHeaderMarker(line, testedInLine_)) ||
               std::ranges::any_of(scanners_, [&](MarkerScanner& scanner) { return scanner.holds(line, ahead); });
    }
    bool takeMarked(std::string_view line);
    // Whether the last line taken is a record or a continuation of one.
    bool afterRecord() const;
    bool isRecord(const IndentedLine& line) const;

    const RichLayout& layout_;
    // A text searched anywhere is searched in the read buffer, as a
    // configuration type's marker is; the other rules in each line.
    std::vector<ListingType> searched_;
    std::vector<MarkerScanner> scanners_;
    RichLayout testedInLine_;
    // The lines taken since the last marked line or settle, none of them
    // marked, and whether the line before them is a record or a
    // continuation of one.
    std::vector<std::string_view> unmarked_;
    bool afterRecordBefore_ = false;
};
