#pragma once

#include <cstdint>

#include "conversion/conversion_counters.h"
#include "conversion/listing_type.h"
#include "cycle/cycle_state.h"
#include "services/console/console.h"
#include "services/files/text_file.h"

// Everything that lives for the whole run, owned in one place and handed to
// the screens and passes that need it.
struct Program {
    Console& console;
    TextFile& files;
    CycleState state{};
    TypeTable types{};
    ConversionCounters counters{};
    std::int16_t errorFlag = 0; // 1 once the error report has run; picks the shutdown message
};
