#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/captured_stream.h"

namespace {

TEST(ProgressLineTest, TheListingsNameIsDrawnWithItsControlBytesEscaped)
{
    CapturedStream stream;
    ProgressLine line(stream.stream(), true);
    line.begin("\x1B]2;PWNED\a.LST", ListingType{"Plain", 9, 1, 14, 0, ""});
    // The line is drawn at most ten times a second, the first time a tenth
    // of a second after the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    ConversionCounters counters;
    counters.recordsRead = 7;
    line.update(counters);
    const std::string drawn = stream.text();
    EXPECT_TRUE(drawn.starts_with("\r\x1B[K" R"(\x1B]2;PWNED\x07.LST: extracting, 7 lines read)")) << drawn;
    EXPECT_EQ(drawn.find('\x1B', 2), std::string::npos) << drawn; // only the erase before it
}

} // namespace
