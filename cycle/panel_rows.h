#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "conversion/conversion_counters.h"
#include "services/console/console.h"
#include "services/text/text.h"

// The four rows of the progress panel: what they show, worked out from the
// counters and the clock alone, and their writing.

// The texts of the three counts of row 2, without leading blanks: records
// read, areas found, records converted.
using CountTexts = std::array<Text, 3>;

struct PanelRows {
    bool compiling = false;          // row 1: "Compiling..." once an area block is done
    CountTexts counts;               // row 2, the records in steps of 10
    std::int32_t elapsedSeconds = 0; // row 3
    Text percentText;                // row 4, and its bar: none for 0%
    std::optional<int> barLength;
};

// What the rows show for the counters, the ratio of the area blocks done
// (kept by the panel while none is done) and the clock reading now.
PanelRows panelRowsOf(const ConversionCounters& counters, float progressRatio, float startTime, float now);

// Write rows 1 to 4 from row 1, column 1, leaving the cursor at column 1 of
// the row below, in colour 15. Each row is written up to its line end, every
// piece in its colour but the first of rows 1 and 2, which goes out in the
// colour in force; the counts row wraps when it is too long. Nothing is
// blanked first: a shorter text leaves the end of a longer one standing. A
// bar written with eraseNotAvailable first blanks the "Not Available" an
// earlier row 4 may have left.
void writePanelRows(Console& console, const PanelRows& rows, bool eraseNotAvailable);
