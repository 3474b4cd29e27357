#pragma once

#include <vector>

#include "conversion/conversion_counters.h"
#include "conversion/progress_hook.h"

// A progress checked every `lines` lines, as a display is, so that the passes
// read the lines between two checks in bulk; it notes the counters at each
// check.
class EveryFewLines final : public PacedProgress {
public:
    EveryFewLines(int lines, const ConversionCounters& counters) : lines_(lines), counters_(counters) {}

    std::vector<ConversionCounters> seen;

protected:
    int check(int) override
    {
        seen.push_back(counters_);
        return lines_;
    }

private:
    int lines_;
    const ConversionCounters& counters_;
};
