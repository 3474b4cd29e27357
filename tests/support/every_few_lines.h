#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "conversion/conversion_counters.h"
#include "conversion/progress_hook.h"

// A progress checked every `lines` lines, as a display is, so that the passes
// read the lines between two checks in bulk; it notes the counters at each
// check and then runs atCheck, if given, for a test that acts there.
class EveryFewLines final : public PacedProgress {
public:
    EveryFewLines(int lines, const ConversionCounters& counters, std::function<void()> atCheck = {})
        : lines_(lines), counters_(counters), atCheck_(std::move(atCheck))
    {
    }

    std::vector<ConversionCounters> seen;

protected:
    int check(int) override
    {
        seen.push_back(counters_);
        if (atCheck_)
            atCheck_();
        return lines_;
    }

private:
    int lines_;
    const ConversionCounters& counters_;
    std::function<void()> atCheck_;
};
