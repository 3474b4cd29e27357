#include "cycle/elapsed_time.h"

#include "services/text/rounding.h"

namespace {

constexpr double secondsPerDay = 86400;

} // namespace

std::int32_t elapsedSeconds(float startTime, float now)
{
    // Exact in double: both readings are hundredths below one day.
    double difference = static_cast<double>(now) - startTime;
    if (now < startTime)
        difference += secondsPerDay;
    // The difference is held as a single before it is rounded, as the clock
    // readings themselves are.
    return roundToLong(static_cast<float>(difference));
}
