#pragma once

#include <memory>
#include <string_view>

#include "conversion/conversion_counters.h"
#include "conversion/progress_hook.h"
#include "cycle/cycle_state.h"
#include "services/console/console.h"
#include "services/flow/screen_call.h"

// The progress panel of one conversion, drawn on a screen the type menu has
// just cleared: rows 1 to 4 show the caption, the counts, the elapsed time and
// the percentage bar, and ESC calls showShutdownScreen (it does not return).
//
// An update recomputes the ratio, takes keys, and writes the four rows for
// the counters as they stand, leaving the cursor at row 5, column 1, in
// colour 15; the renderer sends the terminal only the cells that changed. The passes tell the panel of every line; it updates
// when the console says an update is due, and besides at each moment where a
// skipped update could leave cells that no later one writes over: a shown
// count or the areas found about to gain a digit (the counts row may wrap and
// move what follows it), and the percentage about to turn 0 or to leave 0
// ("Not Available" comes back, or is blanked). So every panel a user can see
// is one that an update per line would have drawn.
class ProgressPanel final : public PacedProgress {
public:
    ProgressPanel(Console& console, const ConversionCounters& counters, const CycleState& state,
                  ScreenCall showShutdownScreen);
    ~ProgressPanel() override;
    ProgressPanel(const ProgressPanel&) = delete;
    ProgressPanel& operator=(const ProgressPanel&) = delete;

    // Update now. The keys taken are as many as lines were read since the
    // last update (one at least), up to an empty poll or ESC.
    void update();

    // The last update of the conversion, before it is reported complete: the
    // panel as the update at the last line read would have left it.
    void finish();

    void beforeAreaFound() override;
    void beforeAreaDone() override;

    std::string_view percentText() const;
    bool notAvailableErased() const;
    float progressRatio() const;

protected:
    int check(int lines) override;

private:
    struct State;

    int linesSinceUpdate() const;
    void updateFrom(const ConversionCounters& counters);

    std::unique_ptr<State> state_;
};
