#include "cli/shown_text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string bytes;
    bool utf8Locale;
    std::string shown;
};

TEST(ShownTextTest, EveryByteATerminalTakesAsAControlIsEscapedInEitherLocale)
{
    const Case cases[] = {
        {"FILES.LST", true, "FILES.LST"},
        {"\x1B]2;PWNED\a.LST", true, R"(\x1B]2;PWNED\x07.LST)"},
        {"\x1B]2;PWNED\a.LST", false, R"(\x1B]2;PWNED\x07.LST)"},
        {std::string("a\0b\x7F\tc\r", 7), true, R"(a\x00b\x7F\x09c\x0D)"},
        // A raw C1 byte (CSI) in both locales, and U+009B written in UTF-8.
        {"\x9B" "2J", true, R"(\x9B2J)"},
        {"\x9B" "2J", false, R"(\x9B2J)"},
        {"\xC2\x9B" "2J", true, R"(\xC2\x9B2J)"},
        // Outside UTF-8 the second byte of that form is a raw C1 byte.
        {"\xC2\x9B", false, "\xC2" R"(\x9B)"},
        // Well-formed UTF-8 is kept in a UTF-8 locale, even where one of its
        // bytes lies in 0x80-0x9F; a byte that is no part of it is escaped.
        {"caf\xC3\xA9 \xC5\x9B \xE2\x94\x80", true, "caf\xC3\xA9 \xC5\x9B \xE2\x94\x80"},
        {"caf\xE9 \xC3", true, R"(caf\xE9 \xC3)"},
        {"caf\xE9", false, "caf\xE9"},
        {"\xED\xA0\x80", true, R"(\xED\xA0\x80)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminalSafe(c.bytes, c.utf8Locale), c.shown) << c.bytes << " utf8 " << c.utf8Locale;
}

TEST(ShownTextTest, CodePage437TextShowsItsCharactersInAUtf8LocaleAndItsControlBytesEscaped)
{
    const Case cases[] = {
        {"\xBA Title \xBA", true, "\xE2\x95\x91 Title \xE2\x95\x91"},
        {"\x80" "a\x82" "\x9B\xE1", true, "\xC3\x87" "a\xC3\xA9" "\xC2\xA2\xC3\x9F"},
        {"\x1B[2J\x7F", true, R"(\x1B[2J\x7F)"},
        {"\xBA\x9B\x1B", false, "\xBA" R"(\x9B\x1B)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp437Shown(c.bytes, c.utf8Locale), c.shown) << c.bytes << " utf8 " << c.utf8Locale;
}

} // namespace
