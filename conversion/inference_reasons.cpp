#include "conversion/inference_reasons.h"

std::string number(std::int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return value < 0 ? "-" + digits : digits;
}

std::string inQuotes(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}
