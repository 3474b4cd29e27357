#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "conversion/conversion_counters.h"
#include "cycle/cycle_state.h"
#include "services/console/console.h"
#include "services/flow/screen_call.h"

// What the percentage is cut from: the ratio, unless there is no total.
struct PercentSource {
    bool withoutTotal = true;
    float ratio = 0;

    bool operator==(const PercentSource&) const = default;
};

// Everything one drawing of the four rows depends on, besides the cells it
// writes over.
struct PanelFrame {
    std::uint8_t startAttribute = 0;
    bool compiling = false;
    std::int64_t shownRecordsRead = 0;
    std::int64_t areasFound = 0;
    std::int64_t shownRecordsConverted = 0;
    std::int32_t elapsedSeconds = 0;
    PercentSource percent;
    std::int16_t notAvailableErased = 0;

    bool operator==(const PanelFrame&) const = default;
};

// The ratio of a count of area blocks done to a total.
struct RatioReading {
    float areasDone = 0;
    std::int64_t progressTotal = 0;
    float ratio = 0;
};

// The whole seconds from a start time to a clock reading.
struct ElapsedReading {
    float startTime = 0;
    float now = 0;
    std::int32_t seconds = 0;
};

// The text forms of the three counts on row 2.
using CountTexts = std::array<Text, 3>;

// What the panel remembers only to save work; none of it changes what is
// drawn.
struct PanelMemo {
    // The clock moves on by a tick, and an area block is done, far less
    // often than a line is read.
    std::optional<ElapsedReading> elapsed;
    std::optional<RatioReading> ratio;
    // What percentText was last cut from.
    std::optional<PercentSource> percentSource;
    // The frame last drawn, the texts of its counts, the row each of the four
    // panel rows started on then (and the row the cursor went on to), and the
    // console's revision right after it.
    std::optional<PanelFrame> drawnFrame;
    CountTexts drawnCounts;
    std::array<int, 5> drawnRowStarts{};
    std::uint64_t revisionAfterDrawing = 0;
};

// What the progress panel keeps between its updates.
struct ProgressPanel {
    Text percentText;
    std::int16_t notAvailableErased = 0;
    PanelMemo memo;
};

// Redraw the four rows of the panel from the counters and look for ESC, which
// calls showShutdownScreen (it does not return). Leaves the cursor at row 5,
// column 1, in colour 15.
void updateProgress(Console& console, ConversionCounters& counters, const CycleState& state, ProgressPanel& panel,
                    const ScreenCall& showShutdownScreen);
