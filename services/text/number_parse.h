#pragma once

#include <cstdint>
#include <string_view>

// Read a number from the front of a text and ignore the rest: decimal with
// blanks allowed inside it, "&H" hexadecimal, "&O" or "&" octal, and the
// type suffixes "#", "!", "%" and "&". A text holding no number gives 0.
// Fails with typeMismatch for a "%" or "&" that does not fit the number, and
// with overflow beyond the double range.
double parseNumber(std::string_view text);
