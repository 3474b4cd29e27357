#include "cycle/panel_drawing.h"

#include <array>
#include <optional>
#include <string_view>

#include "cycle/panel_counts_row.h"
#include "services/console/colours.h"
#include "services/text/number_parse.h"
#include "services/text/number_text.h"
#include "services/text/rounding.h"
#include "services/text/text_rules.h"

namespace {

constexpr int barCell = 178;
constexpr int notAvailableColumn = 22;
constexpr int notAvailableLength = 13;
constexpr int closingBracketColumn = 54;

// Both captions are 21 characters, so each fully covers the other.
constexpr std::string_view countingCaption = "Pre-treating files...";
constexpr std::string_view compilingCaption = "Compiling...         ";

// Row 1, in the colour the panel starts with.
void writeCaption(Console& console, const PanelFrame& frame, PanelDrawing&, const PanelFrame*)
{
    console.writeText(frame.compiling ? compilingCaption : countingCaption, LineEnd::follows);
}

// Row 3.
void writeElapsedTime(Console& console, const PanelFrame& frame, PanelDrawing&, const PanelFrame*)
{
    console.setColour(white);
    console.writeText("Elapsed Time:");
    console.writeText(printedForm(frame.elapsedSeconds));
    console.writeText("seconds.", LineEnd::follows);
}

// Blank the "Not Available" text once per cycle, when the first bar is drawn.
// A later 0% writes it again and it then stays until bar cells cover it.
void eraseNotAvailableOnce(Console& console, PanelDrawing& panel)
{
    if (panel.notAvailableErased != 0)
        return;
    const int column = console.cursorColumn();
    console.placeCursor(std::nullopt, notAvailableColumn);
    console.writeBlanks(notAvailableLength);
    console.placeCursor(std::nullopt, column);
    panel.notAvailableErased = 1;
}

// Row 4: nothing is blanked first, so a shorter bar leaves the cells of a
// longer one standing.
void writeBar(Console& console, const PanelFrame&, PanelDrawing& panel, const PanelFrame*)
{
    console.setColour(red);
    console.writeText("0%");
    console.setColour(lightCyan);
    console.writeText("[");
    const double percent = parseNumber(panel.percentText);
    if (percent == 0) {
        console.placeCursor(std::nullopt, notAvailableColumn);
        console.writeText("Not Available");
    } else {
        eraseNotAvailableOnce(console, panel);
        console.setColour(darkGrey);
        console.writeText(repeatChar(roundToInteger(percent / 2), barCell));
    }
    console.placeCursor(std::nullopt, closingBracketColumn);
    console.setColour(lightCyan);
    console.writeText("]");
    console.setColour(red);
    console.writeText(panel.percentText, LineEnd::follows);
}

// Which of the four rows show the same in both frames.
std::array<bool, 4> rowsShowingTheSame(const PanelFrame& a, const PanelFrame& b)
{
    const bool sameStart = a.startAttribute == b.startAttribute;
    return {sameStart && a.compiling == b.compiling,
            sameStart && a.shownRecordsRead == b.shownRecordsRead && a.areasFound == b.areasFound &&
                a.shownRecordsConverted == b.shownRecordsConverted,
            a.elapsedSeconds == b.elapsedSeconds,
            a.percent == b.percent && a.notAvailableErased == b.notAvailableErased};
}

void writeCounts(Console& console, const PanelFrame& frame, PanelDrawing& panel, const PanelFrame* previous)
{
    writeCountsRow(console, frame, panel, previous);
}

// Each panel row is written from column 1 of a fresh row up to a line end,
// without setting a colour it does not write in, so what it leaves follows
// from the row it starts on and the parts of the frame it shows.
using RowWriter = void (*)(Console&, const PanelFrame&, PanelDrawing&, const PanelFrame* drawnHere);
constexpr std::array<RowWriter, 4> rowWriters{writeCaption, writeCounts, writeElapsedTime, writeBar};

// Nothing but the panel has written since its last drawing.
bool screenAsDrawn(const Console& console, const PanelDrawing& panel)
{
    return panel.drawnFrame && console.revision() == panel.revisionAfterDrawing;
}

} // namespace

// Rewriting a row that starts where it did last time and shows the same
// would change no cell, since the rows never write over one another: it is
// passed over, and the cursor is placed where it would have left it only
// when something is written next. A row written where it was drawn before is
// told the frame it showed, so that it can write only what changed. This
// keeps the update cheap enough to run for every line read: mostly nothing
// changes at all, else only a count.
void drawPanel(Console& console, const PanelFrame& frame, PanelDrawing& panel)
{
    const bool asDrawn = screenAsDrawn(console, panel);
    if (asDrawn && frame == *panel.drawnFrame)
        return;
    const std::array<bool, 4> showsTheSame = asDrawn ? rowsShowingTheSame(frame, *panel.drawnFrame) : std::array<bool, 4>{};
    std::array<int, 5> rowStarts{};
    int row = 1;
    bool cursorPlaced = false;
    for (std::size_t index = 0; index < rowWriters.size(); ++index) {
        rowStarts[index] = row;
        const bool drawnHere = asDrawn && row == panel.drawnRowStarts[index];
        if (drawnHere && showsTheSame[index]) {
            row = panel.drawnRowStarts[index + 1];
            cursorPlaced = false;
            continue;
        }
        if (!cursorPlaced)
            console.placeCursor(row, 1);
        rowWriters[index](console, frame, panel, drawnHere ? &*panel.drawnFrame : nullptr);
        row = console.cursorRow();
        cursorPlaced = true;
    }
    if (!cursorPlaced)
        console.placeCursor(row, 1);
    console.setColour(white);
    rowStarts.back() = row;
    panel.drawnFrame = frame;
    panel.drawnRowStarts = rowStarts;
    panel.revisionAfterDrawing = console.revision();
}

