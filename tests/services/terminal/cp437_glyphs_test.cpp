#include "services/terminal/cp437_glyphs.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437Glyphs, BytesShowTheirCodePage437Symbols)
{
    struct Case {
        std::uint8_t byte;
        char32_t glyph;
    };
    for (Case c : {Case{0, U' '}, Case{1, U'\u263A'}, Case{3, U'\u2665'}, Case{7, U'\u2022'}, Case{13, U'\u266A'},
                   Case{27, U'\u2190'}, Case{31, U'\u25BC'}, Case{'A', U'A'}, Case{127, U'\u2302'},
                   Case{128, U'\u00C7'}, Case{176, U'\u2591'}, Case{205, U'\u2550'}, Case{219, U'\u2588'},
                   Case{225, U'\u00DF'}, Case{251, U'\u221A'}, Case{254, U'\u25A0'}, Case{255, U'\u00A0'}})
        EXPECT_EQ(unicodeGlyph(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437Glyphs, EveryByteButZeroHasAGlyphOfItsOwn)
{
    std::set<char32_t> seen;
    for (int byte = 1; byte < 256; ++byte)
        EXPECT_TRUE(seen.insert(unicodeGlyph(static_cast<std::uint8_t>(byte))).second) << byte;
}

TEST(Cp437Glyphs, NoGlyphSendsAControlCharacter)
{
    for (int byte = 0; byte < 256; ++byte) {
        auto code = static_cast<std::uint8_t>(byte);
        char32_t glyph = unicodeGlyph(code);
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << byte;
        for (char sent : glyphUtf8(code))
            EXPECT_GE(static_cast<std::uint8_t>(sent), 0x20) << byte;
        EXPECT_NE(glyphUtf8(code), "\x7f") << byte;
        FallbackGlyph fallback = fallbackGlyph(code);
        EXPECT_TRUE(fallback.ascii >= 0x20 && fallback.ascii < 0x7F) << byte;
        EXPECT_TRUE(fallback.lineDrawing == 0 || (fallback.lineDrawing > 0x20 && fallback.lineDrawing < 0x7F))
            << byte;
    }
}

TEST(Cp437Glyphs, Utf8EncodingMatchesTheGlyph)
{
    EXPECT_EQ(glyphUtf8('A'), "A");
    EXPECT_EQ(glyphUtf8(130), "\xC3\xA9");     // é
    EXPECT_EQ(glyphUtf8(205), "\xE2\x95\x90"); // ═
    EXPECT_EQ(glyphUtf8(0), " ");
}

TEST(Cp437Glyphs, WithoutUnicodeLinesUseTheLineDrawingSetAndTheRestLooksAlike)
{
    struct Case {
        std::uint8_t byte;
        char lineDrawing;
        char ascii;
    };
    for (Case c : {Case{196, 'q', '-'}, Case{205, 'q', '='}, Case{179, 'x', '|'}, Case{186, 'x', '|'},
                   Case{201, 'l', '+'}, Case{217, 'j', '+'}, Case{197, 'n', '+'}, Case{178, 'a', '#'},
                   Case{219, '0', '#'}, Case{248, 'f', 'o'}, Case{'A', 0, 'A'}, Case{130, 0, 'e'},
                   Case{154, 0, 'U'}, Case{251, 0, 'v'}, Case{1, 0, 'o'}, Case{0, 0, ' '}, Case{255, 0, ' '}}) {
        FallbackGlyph fallback = fallbackGlyph(c.byte);
        EXPECT_EQ(fallback.lineDrawing, c.lineDrawing) << int(c.byte);
        EXPECT_EQ(fallback.ascii, c.ascii) << int(c.byte);
    }
}

TEST(Cp437Glyphs, TypedCharactersFindTheirByteAmongTheUpperHalf)
{
    for (int byte = 128; byte < 256; ++byte)
        EXPECT_EQ(cp437ByteFor(unicodeGlyph(static_cast<std::uint8_t>(byte))), byte);
    EXPECT_EQ(cp437ByteFor(U'\u00E9'), 130);
    EXPECT_EQ(cp437ByteFor(U'\u20AC'), std::nullopt); // € is not in the code page
    EXPECT_EQ(cp437ByteFor(U'\u263A'), std::nullopt); // the symbol of byte 1 is no key
    EXPECT_EQ(cp437ByteFor(U'\u2302'), std::nullopt);
    EXPECT_EQ(cp437ByteFor(U'a'), std::nullopt);
}

} // namespace
