#pragma once

#include <cstdint>

// Round to the nearest integer, a value exactly halfway going to the even
// neighbour. Fails with overflow when the result leaves the 16-bit range.
std::int16_t roundToInteger(double value);

// The same rounding into the 32-bit range.
std::int32_t roundToLong(double value);
