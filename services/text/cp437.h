#pragma once

#include <cstdint>
#include <optional>

// The character a code page 437 byte stands for, as the code page draws it:
// the symbols of the bytes 0-31 and 127 included (byte 0 and byte 255 are
// blanks).
char32_t cp437Glyph(std::uint8_t byte);

// The byte that stands for a character: itself for printable ASCII, a byte
// 128-255 for the rest of the code page; nothing for control characters, the
// symbols drawn for them, and characters outside the code page.
std::optional<std::uint8_t> cp437ByteOf(char32_t character);
