#pragma once

#include <ctime>

#include "services/console/console_platform.h"

// The local time of day, to hundredths. The clock may be read many thousand
// times a second; turning the system's seconds into local time costs far
// more than reading them and gives the same answer all through a second, so
// it is done once per second.
class LocalClock {
public:
    TimeOfDay now();

private:
    std::time_t second_ = -1;
    std::tm local_{};
};
