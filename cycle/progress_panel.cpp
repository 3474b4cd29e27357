#include "cycle/progress_panel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "cycle/elapsed_time.h"
#include "cycle/panel_percentage.h"
#include "cycle/panel_rows.h"
#include "services/console/colours.h"
#include "services/console/keys.h"
#include "services/text/number_text.h"
#include "services/text/text_rules.h"

namespace {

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

// The smallest count of nines (9, 99, ...) not below count: the last count
// before one that is a digit longer.
std::int64_t nextAllNines(std::int64_t count)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t nines = 9;
    while (nines < count) {
        if (nines > (largest - 9) / 10)
            return largest;
        nines = nines * 10 + 9;
    }
    return nines;
}

bool gainsDigitNext(std::int64_t count)
{
    return count > 0 && nextAllNines(count) == count;
}

// Lines until a count that rises by one a line is next about to gain a digit.
std::int64_t linesUntilDigitGain(std::int64_t count)
{
    return nextAllNines(count + 1) - count;
}

// The panel shows the counts in steps of 10, rounded down.
std::int64_t roundedToTens(std::int64_t count)
{
    return count / 10 * 10;
}

// What the percentage is cut from: the ratio, unless there is no total.
struct PercentSource {
    bool withoutTotal = true;
    float ratio = 0;

    bool operator==(const PercentSource&) const = default;
};

// Row 2's counts: records read, areas found, records converted.
using Counts = std::array<std::int64_t, 3>;

// Everything one drawing of the four rows depends on, besides the cells it
// writes over.
struct PanelFrame {
    std::uint8_t startAttribute = 0; // the colour in force, which rows 1 and 2 start in
    bool compiling = false;
    Counts counts{};
    std::int32_t elapsedSeconds = 0;
    PercentSource percent;
    bool notAvailableErased = false;

    bool operator==(const PanelFrame&) const = default;
};

enum PanelRow : std::size_t { captionRow, countsRow, elapsedTimeRow, barRow };
constexpr std::array panelRows{captionRow, countsRow, elapsedTimeRow, barRow};

// Whether a row shows the same for both frames.
bool rowShowsTheSame(PanelRow row, const PanelFrame& a, const PanelFrame& b)
{
    switch (row) {
    case captionRow:
        return a.startAttribute == b.startAttribute && a.compiling == b.compiling;
    case countsRow:
        return a.startAttribute == b.startAttribute && a.counts == b.counts;
    case elapsedTimeRow:
        return a.elapsedSeconds == b.elapsedSeconds;
    case barRow:
        return a.percent == b.percent && a.notAvailableErased == b.notAvailableErased;
    }
    return false;
}

using CountLengths = std::array<std::size_t, 3>;

CountLengths lengthsOf(const CountTexts& counts)
{
    return {counts[0].size(), counts[1].size(), counts[2].size()};
}

CountChoice changedCounts(const Counts& now, const Counts& before)
{
    return {now[0] != before[0], now[1] != before[1], now[2] != before[2]};
}

// What the panel remembers of its last drawing, only to write less the next
// time.
struct LastDrawing {
    PanelFrame frame;
    CountLengths countLengths{};
    // The screen row each panel row started on, and the row the cursor went
    // on to.
    std::array<int, panelRows.size() + 1> rowStarts{};
    // The console's revision right after the drawing.
    std::uint64_t revision = 0;
};

// What a drawing does with each row.
enum class RowWriting : std::uint8_t { leave, changedCounts, whole };
using DrawingPlan = std::array<RowWriting, panelRows.size()>;

constexpr DrawingPlan leaveEveryRow{RowWriting::leave, RowWriting::leave, RowWriting::leave, RowWriting::leave};
constexpr DrawingPlan writeEveryRow{RowWriting::whole, RowWriting::whole, RowWriting::whole, RowWriting::whole};

// The texts of the counts, each made again only when its count changes:
// mostly one count moves from one drawing to the next.
class CountTextCache {
public:
    const CountTexts& textsOf(const Counts& counts)
    {
        if (counts_ == counts)
            return texts_;
        for (std::size_t index = 0; index < counts.size(); ++index)
            if (!counts_ || (*counts_)[index] != counts[index])
                texts_[index] = trimLeading(numberText(counts[index]));
        counts_ = counts;
        return texts_;
    }

private:
    std::optional<Counts> counts_;
    CountTexts texts_;
};

} // namespace

struct ProgressPanel::State {
    State(Console& console, const ConversionCounters& counters, const CycleState& cycle, ScreenCall showShutdownScreen)
        : console(console), counters(counters), cycle(cycle), showShutdownScreen(std::move(showShutdownScreen))
    {
    }

    Console& console;
    const ConversionCounters& counters;
    const CycleState& cycle;
    ScreenCall showShutdownScreen;

    float progressRatio = 0; // areasDone / progressTotal, kept while areasDone is 0
    Text percentText;
    std::optional<int> barLength;
    bool notAvailableErased = false; // once a bar has blanked "Not Available" in this conversion
    // The clock moves on by a tick, and an area block is done, far less often
    // than the panel updates.
    std::optional<ElapsedReading> elapsed;
    std::optional<RatioReading> ratio;
    std::optional<PercentSource> percentSource;
    // What the screen was left holding, and the texts of the counts shown.
    std::optional<LastDrawing> lastDrawing;
    CountTextCache countTexts;
    // Lines told by checks that found no update due.
    int linesUnshown = 0;
    // The counters as the update at the last line read saw them, when an
    // area count rose after it.
    std::optional<ConversionCounters> beforeAreaCount;
    // Whether the counts after the last area block done show 0%: the counts
    // before the next one, since areasDone rises by one at a time.
    struct NoPercentage {
        float areasDone;
        std::int64_t progressTotal;
        bool shown;
    };
    std::optional<NoPercentage> afterLastAreaDone;

    bool showsNoPercentageNow() const
    {
        const NoPercentage* known = afterLastAreaDone ? &*afterLastAreaDone : nullptr;
        if (known && known->areasDone == counters.areasDone && known->progressTotal == counters.progressTotal)
            return known->shown;
        return showsNoPercentage(counters.areasDone, counters.progressTotal);
    }

    void updateRatio(const ConversionCounters& now)
    {
        if (now.areasDone == 0 || now.progressTotal == 0)
            return;
        if (!ratio || ratio->areasDone != now.areasDone || ratio->progressTotal != now.progressTotal)
            ratio = RatioReading{now.areasDone, now.progressTotal, progressRatioOf(now.areasDone, now.progressTotal)};
        progressRatio = ratio->ratio;
    }

    // The ratio changes only when an area block is done, so its text form is
    // cut again only then.
    PercentSource updatePercentText(const ConversionCounters& now)
    {
        const PercentSource source{now.progressTotal == 0, progressRatio};
        if (percentSource != source) {
            percentText = source.withoutTotal ? "0%" : percentCutFrom(source.ratio);
            barLength = barLengthOf(percentText);
            percentSource = source;
        }
        return source;
    }

    // The only place a running conversion can be stopped; other keys are
    // used up here, one per line read.
    void takeKeys(int lines)
    {
        for (int taken = 0; taken < std::max(lines, 1); ++taken) {
            const Text key = console.pollKey();
            if (key.empty())
                return;
            if (key == escapeKey) {
                showShutdownScreen();
                return;
            }
        }
    }

    std::int32_t secondsSinceStart()
    {
        const float now = console.readClock();
        if (!elapsed || elapsed->startTime != cycle.startTime || elapsed->now != now)
            elapsed = ElapsedReading{cycle.startTime, now, elapsedSeconds(cycle.startTime, now)};
        return elapsed->seconds;
    }

    void update(const ConversionCounters& now, int lines)
    {
        updateRatio(now);
        const PercentSource percent = updatePercentText(now);
        takeKeys(lines);
        const PanelFrame frame{console.attribute(),
                               now.areasDone != 0,
                               {roundedToTens(now.recordsRead), now.areasFound, roundedToTens(now.recordsConverted)},
                               secondsSinceStart(),
                               percent,
                               notAvailableErased};
        draw(frame);
    }

    // The last drawing, while the screen holds it: while nothing but the
    // panel has written to the console since.
    const LastDrawing* lastDrawingOnScreen() const
    {
        return lastDrawing && console.revision() == lastDrawing->revision ? &*lastDrawing : nullptr;
    }

    // The one rule of what a drawing may leave out: cells that hold what the
    // last drawing wrote on them and would be written the same again. The
    // panel's rows never write over one another, so the screen holds the
    // last drawing (onScreen, else null) for as long as nothing else writes.
    // Rows 1 and 2 always start on screen rows 1 and 2; the rows below, and
    // every piece of the counts row, land where they did while each count
    // keeps the length of its text. A row that lands where it did and shows
    // the same is left as it stands; a counts row whose pieces all land where
    // they did, from the same colour and on one screen row, has only its
    // changed counts written. Any other row is written whole.
    DrawingPlan planDrawing(const PanelFrame& frame, const LastDrawing* onScreen)
    {
        if (onScreen == nullptr)
            return writeEveryRow;
        const PanelFrame& drawn = onScreen->frame;
        if (frame == drawn)
            return leaveEveryRow;
        const bool countsKeepLengths = lengthsOf(countTexts.textsOf(frame.counts)) == onScreen->countLengths;
        DrawingPlan plan = writeEveryRow;
        for (const PanelRow row : panelRows)
            if ((row <= countsRow || countsKeepLengths) && rowShowsTheSame(row, frame, drawn))
                plan[row] = RowWriting::leave;
        const bool countsOnOneRow = onScreen->rowStarts[countsRow + 1] == onScreen->rowStarts[countsRow] + 1;
        if (plan[countsRow] == RowWriting::whole && countsKeepLengths && countsOnOneRow &&
            frame.startAttribute == drawn.startAttribute)
            plan[countsRow] = RowWriting::changedCounts;
        return plan;
    }

    // Bring rows 1 to 4 to the frame as planDrawing says, leaving the cursor
    // at column 1 of the row below, in colour 15. After a row left as it
    // stands, the cursor is placed only when the next row is written.
    void draw(const PanelFrame& frame)
    {
        const LastDrawing* onScreen = lastDrawingOnScreen();
        const DrawingPlan plan = planDrawing(frame, onScreen);
        if (plan == leaveEveryRow)
            return;
        const CountTexts& counts = countTexts.textsOf(frame.counts);
        std::array<int, panelRows.size() + 1> rowStarts{};
        int row = 1;
        bool cursorPlaced = false;
        for (const PanelRow panelRow : panelRows) {
            rowStarts[panelRow] = row;
            if (plan[panelRow] == RowWriting::leave) {
                row = onScreen->rowStarts[panelRow + 1];
                cursorPlaced = false;
                continue;
            }
            if (!cursorPlaced)
                console.placeCursor(row, 1);
            writeRow(panelRow, plan[panelRow], frame, counts);
            row = console.cursorRow();
            cursorPlaced = true;
        }
        if (!cursorPlaced)
            console.placeCursor(row, 1);
        console.setColour(white);
        rowStarts.back() = row;
        lastDrawing = LastDrawing{frame, lengthsOf(counts), rowStarts, console.revision()};
    }

    void writeRow(PanelRow row, RowWriting writing, const PanelFrame& frame, const CountTexts& counts)
    {
        switch (row) {
        case captionRow:
            return writeCaptionRow(console, frame.compiling);
        case countsRow:
            if (writing == RowWriting::changedCounts)
                return rewriteCounts(console, counts, changedCounts(frame.counts, lastDrawing->frame.counts));
            return writeCountsRow(console, counts);
        case elapsedTimeRow:
            return writeElapsedTimeRow(console, frame.elapsedSeconds);
        case barRow:
            writeBarRow(console, percentText, barLength, !frame.notAvailableErased);
            notAvailableErased = notAvailableErased || barLength;
            return;
        }
    }

    // Whether a shown count gains a digit at the next line.
    bool shownCountGainsDigit() const
    {
        return gainsDigitNext(counters.recordsRead) || gainsDigitNext(counters.recordsConverted);
    }

    // The lines to the next check: the console's spacing, or fewer, so that
    // no count gains a digit between checks. Only the reformatting pass moves
    // recordsConverted.
    int linesToNextCheck() const
    {
        std::int64_t lines =
            std::min<std::int64_t>(console.linesPerUpdateCheck(), linesUntilDigitGain(counters.recordsRead));
        if (counters.recordsConverted > 0)
            lines = std::min(lines, linesUntilDigitGain(counters.recordsConverted));
        return static_cast<int>(std::max<std::int64_t>(lines, 1));
    }
};

ProgressPanel::ProgressPanel(Console& console, const ConversionCounters& counters, const CycleState& state,
                             ScreenCall showShutdownScreen)
    : state_(std::make_unique<State>(console, counters, state, std::move(showShutdownScreen)))
{
}

ProgressPanel::~ProgressPanel() = default;

int ProgressPanel::linesSinceUpdate() const
{
    return state_->linesUnshown + linesSinceCheck();
}

void ProgressPanel::updateFrom(const ConversionCounters& counters)
{
    const int lines = linesSinceUpdate();
    state_->linesUnshown = 0;
    restartLineCount();
    state_->update(counters, lines);
}

void ProgressPanel::update()
{
    updateFrom(state_->counters);
}

int ProgressPanel::check(int lines)
{
    State& s = *state_;
    if (s.console.updateDue() || s.shownCountGainsDigit())
        updateFrom(s.counters);
    else
        s.linesUnshown += lines;
    return s.linesToNextCheck();
}

// The update at this line saw the counters as they stand; the panel it drew
// must be shown before a rise that changes what stays on the screen.
void ProgressPanel::beforeAreaFound()
{
    State& s = *state_;
    s.beforeAreaCount = s.counters;
    if (gainsDigitNext(s.counters.areasFound) && linesSinceUpdate() > 0)
        update();
}

void ProgressPanel::beforeAreaDone()
{
    State& s = *state_;
    s.beforeAreaCount = s.counters;
    const bool before = s.showsNoPercentageNow();
    const float areasDone = s.counters.areasDone + 1;
    s.afterLastAreaDone = State::NoPercentage{areasDone, s.counters.progressTotal,
                                              showsNoPercentage(areasDone, s.counters.progressTotal)};
    if (before != s.afterLastAreaDone->shown && linesSinceUpdate() > 0)
        update();
}

void ProgressPanel::finish()
{
    const State& s = *state_;
    const bool areaCountRoseLast = s.beforeAreaCount && s.beforeAreaCount->recordsRead == s.counters.recordsRead;
    if (linesSinceUpdate() > 0)
        updateFrom(areaCountRoseLast ? *s.beforeAreaCount : s.counters);
}

std::string_view ProgressPanel::percentText() const
{
    return state_->percentText;
}

bool ProgressPanel::notAvailableErased() const
{
    return state_->notAvailableErased;
}

float ProgressPanel::progressRatio() const
{
    return state_->progressRatio;
}
