#include "cycle/panel_counts_row.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cycle/coloured_row.h"
#include "services/console/colours.h"
#include "services/text/number_text.h"
#include "services/text/text_rules.h"

namespace {

// The row piece by piece; the first goes out in the colour the previous row
// left, every other one after its own colour is set.
using Counts = std::array<std::int64_t, 3>;
using CountPieces = std::array<ColouredPiece, 10>;
// Where the counts stand among the pieces.
constexpr std::array<std::size_t, 3> countPlaces{1, 4, 8};

Counts countsOf(const PanelFrame& frame)
{
    return {frame.shownRecordsRead, frame.areasFound, frame.shownRecordsConverted};
}

using CountLengths = std::array<std::size_t, 3>;

// Bring the remembered texts of the counts to the frame's counts, making a
// text again only for a count that changed since the drawing they were made
// for.
void updateCountTexts(const PanelFrame& frame, PanelDrawing& memo)
{
    const Counts counts = countsOf(frame);
    const std::optional<Counts> drawn = memo.drawnFrame ? std::optional(countsOf(*memo.drawnFrame)) : std::nullopt;
    for (std::size_t index = 0; index < counts.size(); ++index)
        if (!drawn || (*drawn)[index] != counts[index])
            memo.drawnCounts[index] = numberText(counts[index]);
}

CountLengths shownLengths(const CountTexts& counts)
{
    return {trimLeading(counts[0]).size(), trimLeading(counts[1]).size(), trimLeading(counts[2]).size()};
}

CountPieces countPiecesOf(const CountTexts& counts)
{
    return {{
        {colourInForce, "Reading record #"},
        {yellow, trimLeading(counts[0])},
        {lightMagenta, " * "},
        {white, "Found "},
        {yellow, trimLeading(counts[1])},
        {white, " file areas"},
        {lightMagenta, " * "},
        {white, "Record #"},
        {yellow, trimLeading(counts[2])},
        {white, " finished."},
    }};
}

// Whether the row puts every piece on the cells where the row of the
// previous counts put it: it fits on one screen row and each count keeps its
// length.
bool sameCountCells(const CountPieces& pieces, const CountLengths& previousLengths)
{
    std::size_t length = 0;
    for (const ColouredPiece& piece : pieces)
        length += piece.text.size();
    for (std::size_t count = 0; count < countPlaces.size(); ++count)
        if (pieces[countPlaces[count]].text.size() != previousLengths[count])
            return false;
    return length <= screenColumns;
}

// Rewrite only the counts that changed, in their places, when every piece
// lands where it did and the cells hold the row as drawn before: the other
// pieces would be written over themselves. Mostly one count is all that
// changes.
bool rewriteChangedCounts(Console& console, const CountPieces& pieces, const PanelFrame& frame,
                          const PanelFrame& previous, const CountLengths& previousLengths)
{
    if (frame.startAttribute != previous.startAttribute || !sameCountCells(pieces, previousLengths))
        return false;
    const Counts counts = countsOf(frame);
    const Counts previousValues = countsOf(previous);
    const int row = console.cursorRow();
    int column = 1;
    for (std::size_t index = 0, count = 0; index < pieces.size(); ++index) {
        const bool isCount = count < countPlaces.size() && index == countPlaces[count];
        if (isCount && counts[count] != previousValues[count]) {
            console.placeCursor(row, column);
            console.setColour(pieces[index].colour);
            console.writeText(pieces[index].text);
        }
        count += isCount ? 1 : 0;
        column += static_cast<int>(pieces[index].text.size());
    }
    // Where the row's line end leaves the cursor, in the colour of its last
    // piece.
    console.placeCursor(row + 1, 1);
    console.setColour(pieces.back().colour);
    return true;
}

} // namespace

void writeCountsRow(Console& console, const PanelFrame& frame, PanelDrawing& memo, const PanelFrame* previous)
{
    const CountLengths previousLengths = shownLengths(memo.drawnCounts);
    updateCountTexts(frame, memo);
    const CountPieces pieces = countPiecesOf(memo.drawnCounts);
    if (previous == nullptr || !rewriteChangedCounts(console, pieces, frame, *previous, previousLengths))
        writeColouredRow(console, pieces);
}
