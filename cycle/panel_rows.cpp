#include "cycle/panel_rows.h"

#include <string_view>

#include "cycle/coloured_row.h"
#include "cycle/elapsed_time.h"
#include "cycle/panel_percentage.h"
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

Text countText(std::int64_t count)
{
    return Text(trimLeading(numberText(count)));
}

// The panel shows the record counts in steps of 10, rounded down.
std::int64_t roundedToTens(std::int64_t count)
{
    return count / 10 * 10;
}

void writeCaptionRow(Console& console, bool compiling)
{
    console.writeText(compiling ? compilingCaption : countingCaption, LineEnd::follows);
}

// Each piece by the fit rule, so that long counts make the row wrap.
void writeCountsRow(Console& console, const CountTexts& counts)
{
    writeColouredRow(console, {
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
                              });
}

void writeElapsedTimeRow(Console& console, std::int32_t seconds)
{
    writeColouredRow(console, {{white, "Elapsed Time:"}, {white, printedForm(seconds)}, {white, "seconds."}});
}

// Blank the "Not Available" text, leaving the cursor where it was.
void blankNotAvailable(Console& console)
{
    const int column = console.cursorColumn();
    console.placeCursor(std::nullopt, notAvailableColumn);
    console.writeBlanks(notAvailableLength);
    console.placeCursor(std::nullopt, column);
}

// "0%[", a bar or, without one, "Not Available", then "]" and the percentage.
void writeBarRow(Console& console, const PanelRows& rows, bool eraseNotAvailable)
{
    console.setColour(red);
    console.writeText("0%");
    console.setColour(lightCyan);
    console.writeText("[");
    if (!rows.barLength) {
        console.placeCursor(std::nullopt, notAvailableColumn);
        console.writeText("Not Available");
    } else {
        if (eraseNotAvailable)
            blankNotAvailable(console);
        console.setColour(darkGrey);
        console.writeText(repeatChar(*rows.barLength, barCell));
    }
    console.placeCursor(std::nullopt, closingBracketColumn);
    console.setColour(lightCyan);
    console.writeText("]");
    console.setColour(red);
    console.writeText(rows.percentText, LineEnd::follows);
}

} // namespace

PanelRows panelRowsOf(const ConversionCounters& counters, float progressRatio, float startTime, float now)
{
    PanelRows rows;
    rows.compiling = counters.areasDone != 0;
    rows.counts = {countText(roundedToTens(counters.recordsRead)), countText(counters.areasFound),
                   countText(roundedToTens(counters.recordsConverted))};
    rows.elapsedSeconds = elapsedSeconds(startTime, now);
    rows.percentText = counters.progressTotal == 0 ? "0%" : percentCutFrom(progressRatio);
    rows.barLength = barLengthOf(rows.percentText);
    return rows;
}

void writePanelRows(Console& console, const PanelRows& rows, bool eraseNotAvailable)
{
    console.placeCursor(1, 1);
    writeCaptionRow(console, rows.compiling);
    writeCountsRow(console, rows.counts);
    writeElapsedTimeRow(console, rows.elapsedSeconds);
    writeBarRow(console, rows, eraseNotAvailable);
    console.setColour(white);
}
