#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "conversion/conversion_counters.h"
#include "conversion/listing_type.h"

// The one progress line on stderr: the listing, the pass, the lines read, the
// share of the area blocks done and the elapsed time, redrawn at most ten
// times a second. Shown only on a terminal; otherwise every call is a no-op.
class ProgressLine {
public:
    ProgressLine(std::FILE* stream, bool shown);

    void begin(std::string_view listing, const ListingType& type);

    // Redraw when a tenth of a second has passed since the last drawing.
    void update(const ConversionCounters& counters);

    // Erase the line, so that what is written next starts on a clean row.
    void clear();

private:
    using Clock = std::chrono::steady_clock;

    std::FILE* stream_;
    bool shown_;
    bool drawn_ = false;
    std::string listing_;
    bool withAreas_ = false;
    Clock::time_point start_;
    Clock::time_point lastDrawn_;
};

// Calls the line's update every few hundred lines read, and looks for a stop
// signal on every call: the cost per line is one load, one decrement and one
// test.
class PacedProgress {
public:
    PacedProgress(ProgressLine& line, const ConversionCounters& counters) : line_(line), counters_(counters) {}

    void operator()();

private:
    static constexpr int linesPerLook = 512;

    ProgressLine& line_;
    const ConversionCounters& counters_;
    int countdown_ = linesPerLook;
};
