#include "cycle/progress_panel.h"

#include <string_view>

#include "cycle/elapsed_time.h"
#include "cycle/panel_drawing.h"
#include "services/console/keys.h"
#include "services/text/number_text.h"
#include "services/text/text_rules.h"

namespace {


// Recompute the ratio once area blocks are being done. Until then, and
// whenever there is no total to divide by, it keeps its value.
void updateRatio(ConversionCounters& counters, PanelMemo& memo)
{
    if (counters.areasDone == 0 || counters.progressTotal == 0)
        return;
    const bool known = memo.ratio && memo.ratio->areasDone == counters.areasDone &&
                       memo.ratio->progressTotal == counters.progressTotal;
    if (!known) {
        // Rounded twice, through double, and still the single nearest to the
        // quotient for any total below 2^29.
        const double quotient = static_cast<double>(counters.areasDone) / static_cast<double>(counters.progressTotal);
        memo.ratio = RatioReading{counters.areasDone, counters.progressTotal, static_cast<float>(quotient)};
    }
    counters.progressRatio = memo.ratio->ratio;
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

PanelFrame frameOf(Console& console, const ConversionCounters& counters, const PercentSource& percent,
                   const CycleState& state, ProgressPanel& panel)
{
    return {console.attribute(),
            counters.areasDone != 0,
            counters.shownRecordsRead,
            counters.areasFound,
            counters.shownRecordsConverted,
            secondsSinceStart(console, state, panel.memo),
            percent,
            panel.notAvailableErased};
}

} // namespace

void updateProgress(Console& console, ConversionCounters& counters, const CycleState& state, ProgressPanel& panel,
                    const ScreenCall& showShutdownScreen)
{
    updateRatio(counters, panel.memo);
    const PercentSource percent = percentSourceOf(counters);
    updatePercentText(percent, panel);
    copyWhenTens(counters.recordsRead, counters.shownRecordsRead);
    copyWhenTens(counters.recordsConverted, counters.shownRecordsConverted);

    // The only place a running conversion can be stopped; other keys are
    // used up here one per line read.
    if (console.pollKey() == escapeKey) {
        showShutdownScreen();
        return;
    }

    drawPanel(console, frameOf(console, counters, percent, state, panel), panel);
}
