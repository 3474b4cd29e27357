#pragma once

#include "conversion/conversion_counters.h"
#include "cycle/cycle_state.h"
#include "services/console/console.h"

// Announce the end of the work, wait for a key, show the report of counts and
// total time, wait for another key, and reset the counters.
void showCompletionReport(Console& console, ConversionCounters& counters, const CycleState& state);
