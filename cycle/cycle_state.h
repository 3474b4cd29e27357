#pragma once

#include <cstdint>

#include "services/text/text.h"

// What one conversion cycle works on; one record for the whole run.
struct CycleState {
    Text enteredPath;        // as accepted by the path prompt
    Text companionExtension; // "TMP" or "BBS"; kept for the record, read by no screen
    Text companionName;      // enteredPath with companionExtension put on
    std::int16_t chosenType = 0;
    float startTime = 0;     // seconds since midnight, when the type was chosen
};
