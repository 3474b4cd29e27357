#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "services/console/console.h"
#include "services/text/text.h"

// The four rows of the progress panel. Each is written from column 1 of the
// cursor's row up to its line end, and sets the colour of every piece it
// writes except the first piece of rows 1 and 2, which goes out in the colour
// in force. Nothing is blanked first: a shorter text leaves the end of a
// longer one standing.

// The texts of the three counts of row 2, without leading blanks: records
// read, areas found, records converted.
using CountTexts = std::array<Text, 3>;
// Which of the three counts to write.
using CountChoice = std::array<bool, 3>;

// Row 1: "Pre-treating files..." until an area block is done, then
// "Compiling...".
void writeCaptionRow(Console& console, bool compiling);

// Row 2, "Reading record #... finished.", each piece by the fit rule, so that
// long counts make it wrap.
void writeCountsRow(Console& console, const CountTexts& counts);

// Write the chosen counts of row 2 in their places, over a row 2 that the
// cursor's row holds as last written on one screen row, with every count as
// long as it is now: leaves the cursor and the colour where writing the
// whole row would.
void rewriteCounts(Console& console, const CountTexts& counts, CountChoice chosen);

// Row 3: "Elapsed Time: 12 seconds.".
void writeElapsedTimeRow(Console& console, std::int32_t seconds);

// Row 4: "0%[", a bar of barLength cells or, without one, "Not Available",
// then "]" and the percentage. A bar drawn with eraseNotAvailable first blanks
// the "Not Available" an earlier row 4 may have left.
void writeBarRow(Console& console, std::string_view percentText, std::optional<int> barLength,
                 bool eraseNotAvailable);
