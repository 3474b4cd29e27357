#include "cycle/panel_rows.h"

#include "cycle/coloured_row.h"
#include "services/console/colours.h"
#include "services/text/number_text.h"
#include "services/text/text_rules.h"

namespace {

constexpr int barCell = 178;
constexpr int notAvailableColumn = 22;
constexpr int notAvailableLength = 13;
constexpr int closingBracketColumn = 54;

// Both captions are 21 characters, so each fully covers the other.
constexpr std::string_view countingCaption = "Pre-treating files...";
constexpr std::string_view compilingCaption = "Compiling...         ";

// Row 2 piece by piece; the first goes out in the colour the previous row
// left, every other one after its own colour is set.
using CountPieces = std::array<ColouredPiece, 10>;
// Where the counts stand among the pieces.
constexpr std::array<std::size_t, 3> countPlaces{1, 4, 8};

CountPieces countPiecesOf(const CountTexts& counts)
{
    return {{
        {colourInForce, "Reading record #"},
        {yellow, counts[0]},
        {lightMagenta, " * "},
        {white, "Found "},
        {yellow, counts[1]},
        {white, " file areas"},
        {lightMagenta, " * "},
        {white, "Record #"},
        {yellow, counts[2]},
        {white, " finished."},
    }};
}

// Blank the "Not Available" text, leaving the cursor where it was.
void blankNotAvailable(Console& console)
{
    const int column = console.cursorColumn();
    console.placeCursor(std::nullopt, notAvailableColumn);
    console.writeBlanks(notAvailableLength);
    console.placeCursor(std::nullopt, column);
}

} // namespace

void writeCaptionRow(Console& console, bool compiling)
{
    console.writeText(compiling ? compilingCaption : countingCaption, LineEnd::follows);
}

void writeCountsRow(Console& console, const CountTexts& counts)
{
    writeColouredRow(console, countPiecesOf(counts));
}

void rewriteCounts(Console& console, const CountTexts& counts, CountChoice chosen)
{
    const CountPieces pieces = countPiecesOf(counts);
    const int row = console.cursorRow();
    int column = 1;
    for (std::size_t index = 0, count = 0; index < pieces.size(); ++index) {
        const bool isCount = count < countPlaces.size() && index == countPlaces[count];
        if (isCount && chosen[count]) {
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
}

void writeElapsedTimeRow(Console& console, std::int32_t seconds)
{
    writeColouredRow(console, {{white, "Elapsed Time:"}, {white, printedForm(seconds)}, {white, "seconds."}});
}

void writeBarRow(Console& console, std::string_view percentText, std::optional<int> barLength,
                 bool eraseNotAvailable)
{
    console.setColour(red);
    console.writeText("0%");
    console.setColour(lightCyan);
    console.writeText("[");
    if (!barLength) {
        console.placeCursor(std::nullopt, notAvailableColumn);
        console.writeText("Not Available");
    } else {
        if (eraseNotAvailable)
            blankNotAvailable(console);
        console.setColour(darkGrey);
        console.writeText(repeatChar(*barLength, barCell));
    }
    console.placeCursor(std::nullopt, closingBracketColumn);
    console.setColour(lightCyan);
    console.writeText("]");
    console.setColour(red);
    console.writeText(percentText, LineEnd::follows);
}
