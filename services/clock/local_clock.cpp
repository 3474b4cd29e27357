#include "services/clock/local_clock.h"

#include <algorithm>

TimeOfDay LocalClock::now()
{
    // The coarse clock is a plain read of the system's tick, fine enough for
    // hundredths and many times cheaper than the precise one.
    timespec time{};
    clock_gettime(CLOCK_REALTIME_COARSE, &time);
    if (time.tv_sec != second_) {
        localtime_r(&time.tv_sec, &local_);
        second_ = time.tv_sec;
    }
    // A leap second shows as the 59th.
    return {local_.tm_hour, local_.tm_min, std::min(local_.tm_sec, 59), static_cast<int>(time.tv_nsec / 10'000'000)};
}
