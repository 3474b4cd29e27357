#include "services/clock/local_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Five hours behind UTC all year, so the expected hour follows from the
// system's seconds alone.
class LocalClockInFixedZone : public ::testing::Test {
protected:
    void SetUp() override { setZone("EST5"); }
    void TearDown() override
    {
        if (savedZone_)
            setZone(savedZone_->c_str());
        else
            unsetenv("TZ");
        tzset();
    }

private:
    void setZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

    std::optional<std::string> savedZone_ = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ"))
                                                              : std::nullopt;
};

TEST_F(LocalClockInFixedZone, GivesTheLocalTimeOfDayOnEveryReadingOfASecond)
{
    LocalClock clock;
    for (int reading = 0; reading < 3; ++reading) {
        const std::time_t before = std::time(nullptr);
        const TimeOfDay now = clock.now();
        if (std::time(nullptr) != before)
            continue; // a second boundary fell in between
        const long secondsOfDay = (before - 5 * 3600) % 86400;
        EXPECT_EQ(now.hours, secondsOfDay / 3600);
        EXPECT_EQ(now.minutes, secondsOfDay / 60 % 60);
        EXPECT_EQ(now.seconds, secondsOfDay % 60);
        EXPECT_GE(now.hundredths, 0);
        EXPECT_LE(now.hundredths, 99);
    }
}

} // namespace
