#include "cycle/progress_panel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "cycle/panel_percentage.h"
#include "cycle/panel_rows.h"
#include "services/console/keys.h"

namespace {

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

    // What one update leaves to the next.
    float progressRatio = 0; // areasDone / progressTotal, kept while areasDone is 0
    Text percentText;
    bool notAvailableErased = false; // once a bar has blanked "Not Available" in this conversion
    // Lines told by checks that found no update due.
    int linesUnshown = 0;
    // The counters as the update at the last line read saw them, when an
    // area count rose after it.
    std::optional<ConversionCounters> beforeAreaCount;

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

    void update(const ConversionCounters& now, int lines)
    {
        if (now.areasDone != 0 && now.progressTotal != 0)
            progressRatio = progressRatioOf(now.areasDone, now.progressTotal);
        takeKeys(lines);
        const PanelRows rows = panelRowsOf(now, progressRatio, cycle.startTime, console.readClock());
        percentText = rows.percentText;
        writePanelRows(console, rows, !notAvailableErased);
        notAvailableErased = notAvailableErased || rows.barLength;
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
    // The block about to be done may turn the percentage to 0% or from it.
    const std::int64_t done = s.counters.areasDone;
    const std::int64_t total = s.counters.progressTotal;
    if (showsNoPercentage(done, total) != showsNoPercentage(done + 1, total) && linesSinceUpdate() > 0)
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
