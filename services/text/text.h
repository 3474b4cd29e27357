#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text is a counted string of code page 437 bytes, any byte value allowed,
// 0 to maxTextLength bytes long. Positions in texts count from 1.
using Text = std::string;

inline constexpr std::size_t maxTextLength = 32767;
