#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "services/text/text.h"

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

// The text forms of the three counts on row 2.
using CountTexts = std::array<Text, 3>;

// What the drawing of the panel keeps from one drawing to the next: the
// percentage and the flag it shows, and what it remembers of its last drawing
// only to write less (none of that changes what is drawn).
struct PanelDrawing {
    Text percentText;
    std::int16_t notAvailableErased = 0;
    // The frame last drawn, the texts of its counts, the row each of the four
    // panel rows started on then (and the row the cursor went on to), and the
    // console's revision right after it.
    std::optional<PanelFrame> drawnFrame;
    CountTexts drawnCounts;
    std::array<int, 5> drawnRowStarts{};
    std::uint64_t revisionAfterDrawing = 0;
};
