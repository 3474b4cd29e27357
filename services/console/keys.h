#pragma once

#include <string_view>

// Keys as the keyboard queue gives them, that the screens act on.
inline constexpr std::string_view escapeKey = "\x1b";
