#include "services/files/line_format_scan.h"

#include <gtest/gtest.h>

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

} // namespace
