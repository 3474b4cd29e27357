#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The wording of the inference's reasons: counts with thousands commas, texts
// of the listing in double quotes.

std::string number(std::int64_t value);
std::string inQuotes(std::string_view text);
