#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A character read from the front of UTF-8 bytes.
struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0; // 0 when the bytes do not begin with a well-formed character
};

// How many bytes a character whose first byte is `lead` takes: 1 to 4, or 0
// when no well-formed character begins with that byte.
std::size_t utf8Length(unsigned char lead);

// The character the bytes begin with, when it is well formed: its shortest
// encoding, no surrogate, nothing above U+10FFFF.
Utf8Character decodeUtf8(std::string_view bytes);

// The UTF-8 encoding of the character.
std::string encodeUtf8(char32_t code);
