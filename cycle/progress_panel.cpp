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
    // Rounded twice, through double, and still the single nearest to the
    // quotient for any total below 2^29.
    counters.progressRatio =
        static_cast<float>(static_cast<double>(counters.areasDone) / static_cast<double>(counters.progressTotal));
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

PercentSource percentSourceOf(const ConversionCounters& counters)
{
    return {counters.progressTotal == 0, counters.progressRatio};
}

// The ratio changes only when an area block is done, so its text form is cut
// again only then.
void updatePercentText(const PercentSource& source, ProgressPanel& panel)
{
    if (panel.memo.percentSource == source)
        return;
    panel.percentText = source.withoutTotal ? "0%" : percentCutFrom(source.ratio);
    panel.memo.percentSource = source;
}

// The passes count one by one, so copying only values ending in 0 shows the
// counters in steps of 10.
void copyWhenTens(std::int64_t counter, std::int64_t& shown)
{
    if (counter % 10 == 0)
        shown = counter;
}

std::int32_t secondsSinceStart(Console& console, const CycleState& state, PanelMemo& memo)
{
    const float now = console.readClock();
    if (!memo.elapsed || memo.elapsed->startTime != state.startTime || memo.elapsed->now != now)
        memo.elapsed = ElapsedReading{state.startTime, now, elapsedSeconds(state.startTime, now)};
    return memo.elapsed->seconds;
}

PanelFrame frameOf(Console& console, const ConversionCounters& counters, const CycleState& state,
                   ProgressPanel& panel)
{
    return {console.attribute(),
            counters.areasDone != 0,
            counters.shownRecordsRead,
            counters.areasFound,
            counters.shownRecordsConverted,
            secondsSinceStart(console, state, panel.memo),
            percentSourceOf(counters),
            panel.notAvailableErased};
}

// Row 1, in the colour the panel starts with.
void writeCaption(Console& console, const PanelFrame& frame, ProgressPanel&, const PanelFrame*)
{
    console.writeText(frame.compiling ? compilingCaption : countingCaption, LineEnd::follows);
}

// Row 2, piece by piece; the first goes out in the colour the previous row
// left, every other one after its own colour is set.
constexpr int colourInForce = -1;
using Counts = std::array<std::int64_t, 3>;
using CountPieces = std::array<ColouredPiece, 10>;
// Where the counts stand among the pieces.
constexpr std::array<std::size_t, 3> countPlaces{1, 4, 8};

Counts countsOf(const PanelFrame& frame)
{
    return {frame.shownRecordsRead, frame.areasFound, frame.shownRecordsConverted};
}

// The counts' texts, made again only for a count that changed since the
// drawing the remembered texts were made for.
CountTexts countTextsOf(const PanelFrame& frame, const PanelMemo& memo)
{
    const Counts counts = countsOf(frame);
    const std::optional<Counts> drawn = memo.drawnFrame ? std::optional(countsOf(*memo.drawnFrame)) : std::nullopt;
    CountTexts texts;
    for (std::size_t index = 0; index < counts.size(); ++index)
        texts[index] = drawn && (*drawn)[index] == counts[index] ? memo.drawnCounts[index] : numberText(counts[index]);
    return texts;
}

CountPieces countPiecesOf(const CountTexts& counts)
{
    return {{
        {colourInForce, "Reading record #"},
        {14, trimLeading(counts[0])},
        {13, " * "},
        {15, "Found "},
        {14, trimLeading(counts[1])},
        {15, " file areas"},
        {13, " * "},
        {15, "Record #"},
        {14, trimLeading(counts[2])},
        {15, " finished."},
    }};
}

// Whether the row puts every piece on the cells where the row of the
// previous counts put it: it fits on one screen row and each count keeps its
// length.
bool sameCountCells(const CountPieces& pieces, const CountTexts& previousCounts)
{
    std::size_t length = 0;
    for (const ColouredPiece& piece : pieces)
        length += piece.text.size();
    for (std::size_t count = 0; count < countPlaces.size(); ++count)
        if (pieces[countPlaces[count]].text.size() != trimLeading(previousCounts[count]).size())
            return false;
    return length <= screenColumns;
}

// Rewrite only the counts that changed, in their places, when every piece
// lands where it did and the cells hold the row as drawn before: the other
// pieces would be written over themselves. Mostly one count is all that
// changes.
bool rewriteChangedCounts(Console& console, const CountPieces& pieces, const PanelFrame& frame,
                          const PanelFrame& previous, const CountTexts& previousCounts)
{
    if (frame.startAttribute != previous.startAttribute || !sameCountCells(pieces, previousCounts))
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

void writeCountPieces(Console& console, const CountPieces& pieces)
{
    for (const ColouredPiece& piece : pieces) {
        if (piece.colour != colourInForce)
            console.setColour(piece.colour);
        console.writeText(piece.text, &piece == &pieces.back() ? LineEnd::follows : LineEnd::none);
    }
}

void writeCounts(Console& console, const PanelFrame& frame, ProgressPanel& panel, const PanelFrame* previous)
{
    PanelMemo& memo = panel.memo;
    const CountTexts counts = countTextsOf(frame, memo);
    const CountPieces pieces = countPiecesOf(counts);
    if (previous == nullptr || !rewriteChangedCounts(console, pieces, frame, *previous, memo.drawnCounts))
        writeCountPieces(console, pieces);
    memo.drawnCounts = counts;
}

// Row 3.
void writeElapsedTime(Console& console, const PanelFrame& frame, ProgressPanel&, const PanelFrame*)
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
void writeBar(Console& console, const PanelFrame&, ProgressPanel& panel, const PanelFrame*)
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

// Each panel row is written from column 1 of a fresh row up to a line end,
// without setting a colour it does not write in, so what it leaves follows
// from the row it starts on and the parts of the frame it shows.
using RowWriter = void (*)(Console&, const PanelFrame&, ProgressPanel&, const PanelFrame* drawnHere);
constexpr std::array<RowWriter, 4> rowWriters{writeCaption, writeCounts, writeElapsedTime, writeBar};

// Nothing but the panel has written since its last drawing.
bool screenAsDrawn(const Console& console, const ProgressPanel& panel)
{
    return panel.memo.drawnFrame && console.revision() == panel.memo.revisionAfterDrawing;
}

// Rewriting a row that starts where it did last time and shows the same
// would change no cell, since the rows never write over one another: it is
// passed over, and the cursor is placed where it would have left it only
// when something is written next. A row written where it was drawn before is
// told the frame it showed, so that it can write only what changed. This
// keeps the update cheap enough to run for every line read: mostly only a
// count changes.
void drawFrame(Console& console, const PanelFrame& frame, ProgressPanel& panel)
{
    PanelMemo& memo = panel.memo;
    const bool asDrawn = screenAsDrawn(console, panel);
    const std::array<bool, 4> showsTheSame = asDrawn ? rowsShowingTheSame(frame, *memo.drawnFrame) : std::array<bool, 4>{};
    std::array<int, 5> rowStarts{};
    int row = 1;
    bool cursorPlaced = false;
    for (std::size_t index = 0; index < rowWriters.size(); ++index) {
        rowStarts[index] = row;
        const bool drawnHere = asDrawn && row == memo.drawnRowStarts[index];
        if (drawnHere && showsTheSame[index]) {
            row = memo.drawnRowStarts[index + 1];
            cursorPlaced = false;
            continue;
        }
        if (!cursorPlaced)
            console.placeCursor(row, 1);
        rowWriters[index](console, frame, panel, drawnHere ? &*memo.drawnFrame : nullptr);
        row = console.cursorRow();
        cursorPlaced = true;
    }
    if (!cursorPlaced)
        console.placeCursor(row, 1);
    console.setColour(15);
    rowStarts.back() = row;
    memo.drawnFrame = frame;
    memo.drawnRowStarts = rowStarts;
    memo.revisionAfterDrawing = console.revision();
}

} // namespace

void updateProgress(Console& console, ConversionCounters& counters, const CycleState& state, ProgressPanel& panel,
                    const ScreenCall& showShutdownScreen)
{
    updateRatio(counters);
    updatePercentText(percentSourceOf(counters), panel);
    copyWhenTens(counters.recordsRead, counters.shownRecordsRead);
    copyWhenTens(counters.recordsConverted, counters.shownRecordsConverted);

    // The only place a running conversion can be stopped; other keys are
    // used up here one per line read.
    if (console.pollKey() == escapeKey) {
        showShutdownScreen();
        return;
    }

    const PanelFrame frame = frameOf(console, counters, state, panel);
    if (!screenAsDrawn(console, panel) || frame != *panel.memo.drawnFrame)
        drawFrame(console, frame, panel);
}
