#include "cycle/progress_panel.h"

#include <array>
#include <string_view>

#include "cycle/elapsed_time.h"
#include "services/number_parse.h"
#include "services/number_text.h"
#include "services/text_rules.h"

namespace {

constexpr std::string_view escapeKey = "\x1b";
constexpr int barCell = 178;
constexpr int notAvailableColumn = 22;
constexpr int notAvailableLength = 13;
constexpr int closingBracketColumn = 54;

// Both captions are 21 characters, so each fully covers the other.
constexpr std::string_view countingCaption = "Pre-treating files...";
constexpr std::string_view compilingCaption = "Compiling...         ";

struct ColouredPiece {
    int colour;
    std::string_view text;
};

// Recompute the ratio once area blocks are being done. Until then, and
// whenever there is no total to divide by, it keeps its value.
void updateRatio(ConversionCounters& counters)
{
    if (counters.areasDone == 0 || counters.progressTotal == 0)
        return;
    counters.progressRatio = static_cast<float>(static_cast<long double>(counters.areasDone) /
                                                static_cast<long double>(counters.progressTotal));
}

// Cut the percentage out of the ratio's text form: the first two digits
// behind the point from 10% on, the digit after ".0" below that. Anything in
// exponent form reads as 0%, which is why some small ratios show no bar.
Text percentCutFrom(float ratio)
{
    const Text ratioText = numberText(ratio);
    Text t(trimLeading(ratioText));
    if (ratio >= 0.1f && ratio < 1) {
        if (t.size() == 2)
            t += "0";
        return joinTexts(midPart(t, 2, 2), "%");
    }
    if (leftPart(t, 2) == ".0")
        return joinTexts(midPart(t, 3, 1), "%");
    return ratio >= 1 ? "100%" : "0%";
}

// The ratio changes only when an area block is done, so its text form is cut
// again only then.
void updatePercentText(const ConversionCounters& counters, ProgressPanel& panel)
{
    if (counters.progressTotal == 0) {
        panel.percentText = "0%";
        return;
    }
    if (panel.cutRatio != counters.progressRatio) {
        panel.cutPercent = percentCutFrom(counters.progressRatio);
        panel.cutRatio = counters.progressRatio;
    }
    panel.percentText = panel.cutPercent;
}

// The passes count one by one, so copying only values ending in 0 shows the
// counters in steps of 10.
void copyWhenTens(std::int64_t counter, std::int64_t& shown)
{
    if (counter % 10 == 0)
        shown = counter;
}

PanelFrame frameOf(Console& console, const ConversionCounters& counters, const CycleState& state,
                   const ProgressPanel& panel)
{
    return {console.attribute(),
            counters.areasDone != 0,
            counters.shownRecordsRead,
            counters.areasFound,
            counters.shownRecordsConverted,
            elapsedSeconds(state.startTime, console.readClock()),
            panel.percentText,
            panel.notAvailableErased};
}

// Row 2. The first piece goes out in the colour the previous row left.
void writeCounts(Console& console, const PanelFrame& frame)
{
    const Text readText = numberText(frame.shownRecordsRead);
    const Text areasText = numberText(frame.areasFound);
    const Text convertedText = numberText(frame.shownRecordsConverted);
    const std::array<ColouredPiece, 8> pieces{{
        {14, trimLeading(readText)},
        {13, " * "},
        {15, "Found "},
        {14, trimLeading(areasText)},
        {15, " file areas"},
        {13, " * "},
        {15, "Record #"},
        {14, trimLeading(convertedText)},
    }};
    console.writeText("Reading record #");
    for (const ColouredPiece& piece : pieces) {
        console.setColour(piece.colour);
        console.writeText(piece.text);
    }
    console.setColour(15);
    console.writeText(" finished.", LineEnd::follows);
}

void writeElapsedTime(Console& console, const PanelFrame& frame)
{
    console.setColour(15);
    console.writeText("Elapsed Time:");
    console.writeText(printedForm(frame.elapsedSeconds));
    console.writeText("seconds.", LineEnd::follows);
}

// Blank the "Not Available" text once per cycle, when the first bar is drawn.
// A later 0% writes it again and it then stays until bar cells cover it.
void eraseNotAvailableOnce(Console& console, ProgressPanel& panel)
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
void writeBar(Console& console, ProgressPanel& panel)
{
    console.setColour(4);
    console.writeText("0%");
    console.setColour(11);
    console.writeText("[");
    const double percent = parseNumber(panel.percentText);
    if (percent == 0) {
        console.placeCursor(std::nullopt, notAvailableColumn);
        console.writeText("Not Available");
    } else {
        eraseNotAvailableOnce(console, panel);
        console.setColour(8);
        console.writeText(repeatChar(roundToInteger(percent / 2), barCell));
    }
    console.placeCursor(std::nullopt, closingBracketColumn);
    console.setColour(11);
    console.writeText("]");
    console.setColour(4);
    console.writeText(panel.percentText, LineEnd::follows);
}

void drawFrame(Console& console, const PanelFrame& frame, ProgressPanel& panel)
{
    console.placeCursor(1, 1);
    console.writeText(frame.compiling ? compilingCaption : countingCaption, LineEnd::follows);
    writeCounts(console, frame);
    writeElapsedTime(console, frame);
    writeBar(console, panel);
    console.setColour(15);
}

// Every cell a drawing writes, and where it leaves the cursor and the colour,
// follow from its frame alone. So drawing the frame that was drawn last, over
// its own result, changes nothing and is skipped; this keeps the update cheap
// enough to run for every line read.
bool redrawChangesNothing(const Console& console, const PanelFrame& frame, const ProgressPanel& panel)
{
    return panel.drawnFrame == frame && console.revision() == panel.revisionAfterDrawing;
}

} // namespace

void updateProgress(Console& console, ConversionCounters& counters, const CycleState& state, ProgressPanel& panel,
                    const ScreenCall& showShutdownScreen)
{
    updateRatio(counters);
    updatePercentText(counters, panel);
    copyWhenTens(counters.recordsRead, counters.shownRecordsRead);
    copyWhenTens(counters.recordsConverted, counters.shownRecordsConverted);

    // The only place a running conversion can be stopped; other keys are
    // used up here one per line read.
    if (console.pollKey() == escapeKey) {
        showShutdownScreen();
        return;
    }

    const PanelFrame frame = frameOf(console, counters, state, panel);
    if (redrawChangesNothing(console, frame, panel))
        return;
    drawFrame(console, frame, panel);
    panel.drawnFrame = frame;
    panel.revisionAfterDrawing = console.revision();
}
