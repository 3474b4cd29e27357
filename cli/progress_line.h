#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "conversion/conversion_counters.h"
#include "conversion/listing_type.h"
#include "conversion/progress_hook.h"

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

// Every few hundred lines read, looks for a stop signal and updates the line:
// per line the passes only count down.
class BatchProgress final : public PacedProgress {
public:
    BatchProgress(ProgressLine& line, const ConversionCounters& counters) : line_(line), counters_(counters) {}

protected:
    int check(int lines) override;

private:
    static constexpr int linesPerLook = 512;

    ProgressLine& line_;
    const ConversionCounters& counters_;
};
