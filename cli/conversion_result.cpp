#include "cli/conversion_result.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "services/text/utf8.h"

namespace {

std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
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

void appendEscaped(std::string& json, char32_t code)
{
    const auto found = code < 0x80 ? std::ranges::find(shortEscapes, static_cast<char>(code), &ShortEscape::byte)
                                   : shortEscapes.end();
    if (found != shortEscapes.end()) {
        json += found->escape;
        return;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(code));
    json += escaped;
}

// A byte that is no part of a well-formed character stands for itself as the
// lone surrogate U+DC00 + byte, as Python's "surrogateescape" decodes it, so
// that the exact bytes of a name can be recovered.
constexpr char32_t byteSurrogateBase = 0xDC00;

bool isJsonControl(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// The statuses as the JSON objects spell them, in the order of ListingStatus.
constexpr std::array<std::string_view, 3> statusNames = {"converted", "refused", "failed"};

} // namespace

std::string jsonString(std::string_view bytes)
{
    std::string json = "\"";
    while (!bytes.empty()) {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        const Utf8Character character = decodeUtf8(bytes);
        if (character.length == 0)
            appendEscaped(json, byteSurrogateBase + byte);
        else if (byte == '"' || byte == '\\' || isJsonControl(character.code))
            appendEscaped(json, character.code);
        else
            json.append(bytes.substr(0, character.length));
        bytes.remove_prefix(character.length == 0 ? 1 : character.length);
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
