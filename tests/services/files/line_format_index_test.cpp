#include "services/files/line_format_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

bool isSpecial(char byte)
{
    return byte == '\r' || byte == '\n' || byte == '\0' || byte == '\x1a';
}

// Every special byte at every place of buffers long enough for whole words
// of marks and a tail, alone and behind another special byte further on;
// the search from every place before it finds it.
TEST(LineFormatIndex, FindsTheNextSpecialByteFromEveryPlace)
{
    for (char special : {'\r', '\n', '\0', '\x1a'}) {
        for (std::size_t length = 0; length <= 140; ++length) {
            for (std::size_t place = 0; place <= length; ++place) {
                std::string bytes(length, 'a');
                if (place < length)
                    bytes[place] = special;
                if (place + 1 < length)
                    bytes[length - 1] = '\r';
                LineFormatIndex index(bytes.size());
                index.mark(bytes.data(), bytes.size());
                SCOPED_TRACE(std::to_string(static_cast<int>(special)) + " at " + std::to_string(place) + " of " +
                             std::to_string(length));
                for (std::size_t from = 0; from <= place; ++from)
                    ASSERT_EQ(index.nextFrom(from), place) << "from " << from;
            }
        }
    }
}

TEST(LineFormatIndex, PassesOverEveryOtherByte)
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        if (!isSpecial(static_cast<char>(byte)))
            bytes += static_cast<char>(byte);
    LineFormatIndex index(bytes.size());
    index.mark(bytes.data(), bytes.size());
    EXPECT_EQ(index.nextFrom(0), bytes.size());
}

// A buffer marked again with fewer bytes keeps none of the earlier marks.
TEST(LineFormatIndex, ARefillForgetsTheMarksBeforeIt)
{
    const std::string full(200, '\r');
    const std::string shorter(70, 'a');
    LineFormatIndex index(full.size());
    index.mark(full.data(), full.size());
    index.mark(shorter.data(), shorter.size());
    EXPECT_EQ(index.nextFrom(0), shorter.size());
    EXPECT_EQ(index.nextFrom(64), shorter.size());
}

// Every marking this machine can run against the rule byte by byte, over
// text with a few special bytes and a few other bytes below 27, for every
// count, so that the whole words and the tail end at every place.
TEST(LineFormatIndex, EveryMarkingOfThisMachineMarksWhatTheRuleMarks)
{
    std::mt19937 random(12);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::string bytes(300, 'a');
    for (char& byte : bytes) {
        const int drawn = anyByte(random);
        byte = drawn < 4 ? "\r\n\0\x1a"[drawn] : static_cast<char>(drawn % 2 == 0 ? 'a' + drawn % 26 : drawn);
    }
    ASSERT_GE(lineFormatMarkings().size(), 2U);
    for (LineFormatMarking marking : lineFormatMarkings()) {
        for (std::size_t count = 0; count <= bytes.size(); ++count) {
            std::vector<std::uint64_t> marks(count / 64 + 1, ~std::uint64_t{0});
            marking(bytes.data(), count, marks.data());
            for (std::size_t place = 0; place < marks.size() * 64; ++place) {
                const bool marked = (marks[place / 64] >> (place % 64) & 1) != 0;
                ASSERT_EQ(marked, place < count && isSpecial(bytes[place])) << place << " of " << count;
            }
        }
    }
}

} // namespace
