#pragma once

#include <cstdint>

#include "conversion/conversion_counters.h"
#include "conversion/progress_hook.h"
#include "cycle/cycle_state.h"
#include "services/console.h"

// What the progress panel keeps between its updates.
struct ProgressPanel {
    Text percentText;
    std::int16_t notAvailableErased = 0;
};

// Redraw the four rows of the panel from the counters and look for ESC, which
// calls showShutdownScreen (it does not return). Leaves the cursor at row 5,
// column 1, in colour 15.
void updateProgress(Console& console, ConversionCounters& counters, const CycleState& state, ProgressPanel& panel,
                    const ScreenCall& showShutdownScreen);
