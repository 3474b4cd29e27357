#include "services/text/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Test, DecodesOnlyWellFormedCharacters)
{
    struct Case {
        std::string bytes;
        char32_t code;
        std::size_t length;
    };
    const Case cases[] = {
        {"\xC2\x80", 0x80, 2},
        {"\xC3\xA9x", 0xE9, 2},
        {"\xE2\x95\x91", 0x2551, 3},
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"A", U'A', 1},
        {"\x80", 0, 0},                 // a continuation byte first
        {"\xC3", 0, 0},                 // cut short
        {"\xE2\x95", 0, 0},
        {"\xC3(", 0, 0},                // no continuation
        {"\xC0\xAF", 0, 0},             // overlong
        {"\xE0\x80\xAF", 0, 0},
        {"\xF0\x80\x80\xAF", 0, 0},
        {"\xED\xA0\x80", 0, 0},         // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},     // above U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const Utf8Character character = decodeUtf8(c.bytes);
        EXPECT_EQ(character.length, c.length) << c.bytes;
        EXPECT_EQ(character.code, c.code) << c.bytes;
    }
}

TEST(Utf8Test, EncodingThenDecodingGivesTheCharacterBackAtEveryLengthsEdges)
{
    for (char32_t code : {0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x10FFFF, 0x2551, 0xE9}) {
        const std::string bytes = encodeUtf8(code);
        const Utf8Character character = decodeUtf8(bytes);
        EXPECT_EQ(character.code, code);
        EXPECT_EQ(character.length, bytes.size()) << static_cast<unsigned>(code);
        EXPECT_EQ(utf8Length(static_cast<unsigned char>(bytes[0])), bytes.size());
    }
}

} // namespace
