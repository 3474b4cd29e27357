#include "cli/shown_text.h"

#include <clocale>
#include <cstdio>

#include <langinfo.h>

#include "services/text/cp437.h"
#include "services/text/utf8.h"

namespace {

constexpr unsigned char firstPrintable = 0x20;
constexpr unsigned char deleteByte = 0x7F;
constexpr char32_t firstC1 = 0x80;
constexpr char32_t lastC1 = 0x9F;

void appendEscaped(std::string& shown, std::string_view bytes)
{
    for (const char c : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        shown += escaped;
    }
}

bool isC0OrDelete(unsigned char byte)
{
    return byte < firstPrintable || byte == deleteByte;
}

} // namespace

std::string terminalSafe(std::string_view bytes, bool utf8Locale)
{
    std::string shown;
    shown.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        std::size_t taken = 1;
        if (isC0OrDelete(byte)) {
            appendEscaped(shown, bytes.substr(0, 1));
        } else if (byte < 0x80) {
            shown += static_cast<char>(byte);
        } else if (!utf8Locale) {
            if (byte <= lastC1)
                appendEscaped(shown, bytes.substr(0, 1));
            else
                shown += static_cast<char>(byte);
        } else {
            const Utf8Character character = decodeUtf8(bytes);
            taken = character.length == 0 ? 1 : character.length;
            const bool control = character.length == 0 || (character.code >= firstC1 && character.code <= lastC1);
            if (control)
                appendEscaped(shown, bytes.substr(0, taken));
            else
                shown += bytes.substr(0, taken);
        }
        bytes.remove_prefix(taken);
    }
    return shown;
}

std::string cp437Shown(std::string_view text, bool utf8Locale)
{
    if (!utf8Locale)
        return terminalSafe(text, false);
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isC0OrDelete(byte))
            appendEscaped(shown, std::string_view(&c, 1));
        else if (byte < 0x80)
            shown += c;
        else
            shown += encodeUtf8(cp437Glyph(byte));
    }
    return shown;
}

bool localeIsUtf8()
{
    static const bool utf8 = [] {
        std::setlocale(LC_CTYPE, "");
        const bool found = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
        std::setlocale(LC_CTYPE, "C");
        return found;
    }();
    return utf8;
}

std::string counted(std::int64_t count, const std::string& singular, const std::string& plural)
{
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}
