#pragma once

#include <cstdint>

// The whole seconds from startTime to now, both clock readings in seconds
// since midnight, rounded to the nearest (ties to even). A reading below
// startTime means the clock passed midnight in between, so a day is added;
// the result therefore always lies in 0 to 86400 and never overflows.
std::int32_t elapsedSeconds(float startTime, float now);
