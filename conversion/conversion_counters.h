#pragma once

#include <cstdint>

// What the passes count, the progress panel shows and the completion report
// sums up; reset at the end of every report. The counts are 64-bit so that no
// listing can make them wrap.
struct ConversionCounters {
    std::int64_t recordsRead = 0;      // lines read in this cycle, all passes
    std::int64_t areasFound = 0;       // listing lines holding the area marker
    std::int64_t progressTotal = 0;    // twice areasFound, once counted
    std::int64_t areasDone = 0;        // area blocks written plus flag lines read back
    std::int64_t recordsConverted = 0; // lines read back from the intermediate file
    std::int64_t recordsWritten = 0;   // converted lines outside the area blocks
};
