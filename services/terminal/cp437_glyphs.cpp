#include "services/terminal/cp437_glyphs.h"

#include "services/text/cp437.h"

#include <algorithm>
#include <array>
#include <string>

#include "services/text/utf8.h"

namespace {

// ASCII look-alikes of the bytes 0-31, 127 and 128-255; 32-126 are themselves.
constexpr std::string_view asciiLow = " oo*****#o#mfdd*><|!PS_|^v><L-^v";
constexpr char asciiDelete = '^';
static_assert(asciiLow.size() == 32);
constexpr std::string_view asciiHigh = "CueaaaaceeeiiiAA"
                                       "EaAooouuyOUcLYPf"
                                       "aiounNao?--%%!<>"
                                       "###|++++++|+++++"
                                       "++++-++++++++=++"
                                       "+++++++++++#####"
                                       "aBGnEsutOOOd8oen"
                                       "=+><()/~o..vn2# ";
static_assert(asciiHigh.size() == 128);

// Bytes that the VT100 line-drawing set can show, with its character for each.
struct LineDrawing {
    std::uint8_t byte;
    char character;
};
constexpr LineDrawing lineDrawings[] = {
    {4, '`'},   {7, '~'},   {24, '-'},  {25, '.'},  {26, '+'},  {27, ','},  {156, '}'}, {176, 'h'}, {177, 'a'},
    {178, 'a'}, {179, 'x'}, {180, 'u'}, {181, 'u'}, {182, 'u'}, {183, 'k'}, {184, 'k'}, {185, 'u'}, {186, 'x'},
    {187, 'k'}, {188, 'j'}, {189, 'j'}, {190, 'j'}, {191, 'k'}, {192, 'm'}, {193, 'v'}, {194, 'w'}, {195, 't'},
    {196, 'q'}, {197, 'n'}, {198, 't'}, {199, 't'}, {200, 'm'}, {201, 'l'}, {202, 'v'}, {203, 'w'}, {204, 't'},
    {205, 'q'}, {206, 'n'}, {207, 'v'}, {208, 'v'}, {209, 'w'}, {210, 'w'}, {211, 'm'}, {212, 'm'}, {213, 'l'},
    {214, 'l'}, {215, 'n'}, {216, 'n'}, {217, 'j'}, {218, 'l'}, {219, '0'}, {227, '{'}, {241, 'g'}, {242, 'z'},
    {243, 'y'}, {248, 'f'}, {249, '~'},
};

const std::array<std::string, 256> utf8Glyphs = [] {
    std::array<std::string, 256> table;
    for (std::size_t byte = 0; byte < table.size(); ++byte)
        table[byte] = encodeUtf8(cp437Glyph(static_cast<std::uint8_t>(byte)));
    return table;
}();

const std::array<FallbackGlyph, 256> fallbackGlyphs = [] {
    std::array<FallbackGlyph, 256> table;
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        if (byte < 32)
            table[byte].ascii = asciiLow[byte];
        else if (byte < 127)
            table[byte].ascii = static_cast<char>(byte);
        else if (byte == 127)
            table[byte].ascii = asciiDelete;
        else
            table[byte].ascii = asciiHigh[byte - 128];
    }
    for (LineDrawing entry : lineDrawings)
        table[entry.byte].lineDrawing = entry.character;
    return table;
}();

} // namespace

char32_t unicodeGlyph(std::uint8_t byte)
{
    return cp437Glyph(byte);
}

std::string_view glyphUtf8(std::uint8_t byte)
{
    return utf8Glyphs[byte];
}

FallbackGlyph fallbackGlyph(std::uint8_t byte)
{
    return fallbackGlyphs[byte];
}

std::optional<std::uint8_t> cp437ByteFor(char32_t character)
{
    const std::optional<std::uint8_t> byte = cp437ByteOf(character);
    if (!byte || *byte < 128)
        return std::nullopt;
    return byte;
}
