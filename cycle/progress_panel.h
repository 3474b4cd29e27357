#pragma once

#include <cstdint>
#include <optional>

#include "conversion/conversion_counters.h"
#include "conversion/progress_hook.h"
#include "cycle/cycle_state.h"
#include "services/console.h"

// Everything one drawing of the four rows depends on, besides the cells it
// writes over.
struct PanelFrame {
    std::uint8_t startAttribute = 0;
    bool compiling = false;
    std::int64_t shownRecordsRead = 0;
    std::int64_t areasFound = 0;
    std::int64_t shownRecordsConverted = 0;
    std::int32_t elapsedSeconds = 0;
    Text percentText;
    std::int16_t notAvailableErased = 0;

    bool operator==(const PanelFrame&) const = default;
};

// What the progress panel keeps between its updates.
struct ProgressPanel {
    Text percentText;
    std::int16_t notAvailableErased = 0;

    // The last ratio whose text form was cut into a percentage, and the cut.
    std::optional<float> cutRatio;
    Text cutPercent;
    // The frame last drawn and the console's revision right after it.
    std::optional<PanelFrame> drawnFrame;
    std::uint64_t revisionAfterDrawing = 0;
};

// Redraw the four rows of the panel from the counters and look for ESC, which
// calls showShutdownScreen (it does not return). Leaves the cursor at row 5,
// column 1, in colour 15.
void updateProgress(Console& console, ConversionCounters& counters, const CycleState& state, ProgressPanel& panel,
                    const ScreenCall& showShutdownScreen);
