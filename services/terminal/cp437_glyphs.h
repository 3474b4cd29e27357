#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The glyph a cell byte shows, as code page 437 draws it: the symbols of the
// bytes 0-31 and 127 included (byte 0 and byte 255 show as blanks).
char32_t unicodeGlyph(std::uint8_t byte);

// The same glyph encoded in UTF-8, ready to send to a UTF-8 terminal. Never
// holds a control character.
std::string_view glyphUtf8(std::uint8_t byte);

// How a glyph is shown where the terminal takes no Unicode: a character of the
// terminal's line-drawing set (in its VT100 naming, 0 when there is none) and
// a printable ASCII look-alike for terminals without that set.
struct FallbackGlyph {
    char lineDrawing = 0;
    char ascii = ' ';
};

FallbackGlyph fallbackGlyph(std::uint8_t byte);

// The byte 128-255 whose glyph a typed character is; nothing when there is
// none. The symbols of the control bytes are not taken: typing them must not
// produce a control key.
std::optional<std::uint8_t> cp437ByteFor(char32_t character);
