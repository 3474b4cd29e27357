#include "cli/conversion_result.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace {

std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// The length of the well-formed UTF-8 sequence at the front, or 0.
std::size_t utf8SequenceLength(std::string_view bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    }
    if (length == 0 || bytes.size() < length)
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t at = 1; at < length; ++at) {
        const auto next = static_cast<unsigned char>(bytes[at]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code >= lowest && code <= 0x10FFFF && !surrogate ? length : 0;
}

// The escapes JSON spells short; other control characters take \u00XX.
struct ShortEscape {
    char byte;
    std::string_view escape;
};
constexpr std::array<ShortEscape, 5> shortEscapes = {{
    {'"', "\\\""},
    {'\\', "\\\\"},
    {'\n', "\\n"},
    {'\r', "\\r"},
    {'\t', "\\t"},
}};

void appendEscaped(std::string& json, unsigned char byte)
{
    const auto found = std::ranges::find(shortEscapes, static_cast<char>(byte), &ShortEscape::byte);
    if (found != shortEscapes.end()) {
        json += found->escape;
        return;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
    json += escaped;
}

// The statuses as the JSON objects spell them, in the order of ListingStatus.
constexpr std::array<std::string_view, 3> statusNames = {"converted", "refused", "failed"};

} // namespace

std::string jsonString(std::string_view bytes)
{
    std::string json = "\"";
    while (!bytes.empty()) {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        std::size_t taken = 1;
        if (byte < 0x20 || byte == '"' || byte == '\\' || byte == 0x7F)
            appendEscaped(json, byte);
        else if (byte < 0x80)
            json += static_cast<char>(byte);
        else if (const std::size_t length = utf8SequenceLength(bytes); length != 0)
            json.append(bytes.substr(0, taken = length));
        else
            json += "\xEF\xBF\xBD";
        bytes.remove_prefix(taken);
    }
    return json + "\"";
}

std::string resultLine(const ConversionResult& result)
{
    const ConversionCounters& c = result.counters;
    return result.listing + " -> " + result.converted.value_or("") + ": " + std::to_string(c.recordsRead) + " records read, " +
           std::to_string(c.areasFound) + " file areas, " + std::to_string(c.recordsConverted) +
           " records converted, " + secondsText(result.seconds) + " s";
}

std::string resultJson(const ConversionResult& result)
{
    const ConversionCounters& c = result.counters;
    std::string json = "{\"listing\":" + jsonString(result.listing) + ",\"status\":\"" +
                       std::string(statusNames[static_cast<std::size_t>(result.status)]) + "\"";
    if (result.failure)
        json += ",\"failure\":{\"code\":" + std::to_string(static_cast<int>(result.failure->code)) +
                ",\"message\":" + jsonString(result.failure->message) + "}";
    json += ",\"converted\":" + (result.converted ? jsonString(*result.converted) : std::string("null")) +
            ",\"recordsRead\":" + std::to_string(c.recordsRead) + ",\"areasFound\":" + std::to_string(c.areasFound) +
            ",\"recordsConverted\":" + std::to_string(c.recordsConverted) +
            ",\"seconds\":" + secondsText(result.seconds) + ",\"warnings\":[";
    for (std::size_t index = 0; index < result.warnings.size(); ++index)
        json += (index == 0 ? "" : ",") + jsonString(result.warnings[index]);
    return json + "]}";
}
