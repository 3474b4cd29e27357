#include "services/text/rounding.h"

#include <cmath>
#include <limits>

#include "services/flow/error_code.h"

namespace {

// Round half to even and fail when the result leaves Integer's range.
template <typename Integer> Integer roundInto(double value)
{
    // nearbyint rounds in the current mode, which the program never changes
    // from the default: to nearest, ties to even.
    const double rounded = std::nearbyint(value);
    const bool inRange = rounded >= std::numeric_limits<Integer>::min() && rounded <= std::numeric_limits<Integer>::max();
    if (!inRange) {
        raiseFailure(ErrorCode::overflow);
    }
    return static_cast<Integer>(rounded);
}

} // namespace

std::int16_t roundToInteger(double value)
{
    return roundInto<std::int16_t>(value);
}

std::int32_t roundToLong(double value)
{
    return roundInto<std::int32_t>(value);
}
