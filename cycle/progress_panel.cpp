#include "cycle/progress_panel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "cycle/elapsed_time.h"
#include "cycle/panel_drawing.h"
#include "cycle/panel_frame.h"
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

// Rounded twice, through double, and still the single nearest to the
// quotient for any total below 2^29.
float ratioOf(float areasDone, std::int64_t progressTotal)
{
    return static_cast<float>(static_cast<double>(areasDone) / static_cast<double>(progressTotal));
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

// Whether the panel shows 0% (and "Not Available") for these counts. From
// 10% on the percentage has two digits, so only a smaller ratio is cut.
bool showsNoPercentage(float areasDone, std::int64_t progressTotal)
{
    if (areasDone == 0 || progressTotal == 0)
        return true;
    const float ratio = ratioOf(areasDone, progressTotal);
    return ratio < 0.1f && percentCutFrom(ratio) == "0%";
}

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

    PanelDrawing drawing;
    float progressRatio = 0; // areasDone / progressTotal, kept while areasDone is 0
    // The clock moves on by a tick, and an area block is done, far less often
    // than the panel updates.
    std::optional<ElapsedReading> elapsed;
    std::optional<RatioReading> ratio;
    std::optional<PercentSource> percentSource;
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
            ratio = RatioReading{now.areasDone, now.progressTotal, ratioOf(now.areasDone, now.progressTotal)};
        progressRatio = ratio->ratio;
    }

    // The ratio changes only when an area block is done, so its text form is
    // cut again only then.
    PercentSource updatePercentText(const ConversionCounters& now)
    {
        const PercentSource source{now.progressTotal == 0, progressRatio};
        if (percentSource != source) {
            drawing.percentText = source.withoutTotal ? "0%" : percentCutFrom(source.ratio);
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
                               roundedToTens(now.recordsRead),
                               now.areasFound,
                               roundedToTens(now.recordsConverted),
                               secondsSinceStart(),
                               percent,
                               drawing.notAvailableErased};
        drawPanel(console, frame, drawing);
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
    return state_->drawing.percentText;
}

bool ProgressPanel::notAvailableErased() const
{
    return state_->drawing.notAvailableErased != 0;
}

float ProgressPanel::progressRatio() const
{
    return state_->progressRatio;
}
