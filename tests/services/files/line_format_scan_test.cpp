#include "services/files/line_format_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// Every special byte at every place of runs long enough for whole steps of
// four blocks, single blocks and a tail, alone and behind another special
// byte further on.
TEST(LineFormatScan, FindsTheFirstSpecialByteAtEveryPlace)
{
    for (char special : {'\r', '\n', '\0', '\x1a'}) {
        for (std::size_t length = 0; length <= 140; ++length) {
            for (std::size_t place = 0; place <= length; ++place) {
                std::string bytes(length, 'a');
                if (place < length)
                    bytes[place] = special;
                if (place + 1 < length)
                    bytes[length - 1] = '\r';
                const char* found = nextLineFormatByte(bytes.data(), bytes.data() + bytes.size());
                SCOPED_TRACE(std::to_string(static_cast<int>(special)) + " at " + std::to_string(place) + " of " +
                             std::to_string(length));
                EXPECT_EQ(found - bytes.data(), static_cast<std::ptrdiff_t>(place));
            }
        }
    }
}

TEST(LineFormatScan, PassesOverEveryOtherByte)
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n' && byte != 0 && byte != 26)
            bytes += static_cast<char>(byte);
    EXPECT_EQ(nextLineFormatByte(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
}

// Every scan this machine can run against the rule byte by byte, over runs
// of text with a few special bytes and a few other bytes below 27, from every
// start to every end, so that each step and block ends at every place.
TEST(LineFormatScan, EveryScanOfThisMachineFindsWhatTheRuleFinds)
{
    const auto isSpecial = [](char byte) { return byte == '\r' || byte == '\n' || byte == '\0' || byte == '\x1a'; };
    std::mt19937 random(12);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::string bytes(300, 'a');
    for (char& byte : bytes) {
        const int drawn = anyByte(random);
        byte = drawn < 4 ? "\r\n\0\x1a"[drawn] : static_cast<char>(drawn % 2 == 0 ? 'a' + drawn % 26 : drawn);
    }
    ASSERT_GE(lineFormatScans().size(), 2U);
    for (LineFormatScan scan : lineFormatScans()) {
        for (std::size_t end = 0; end <= bytes.size(); end += 1) {
            for (std::size_t start = 0; start <= end; ++start) {
                const char* from = bytes.data() + start;
                const char* to = bytes.data() + end;
                ASSERT_EQ(scan(from, to), std::find_if(from, to, isSpecial)) << start << " to " << end;
            }
        }
    }
}

} // namespace
