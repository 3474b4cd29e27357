#include "services/text/utf8.h"

namespace {

constexpr unsigned char continuationMask = 0xC0;
constexpr unsigned char continuationMark = 0x80;

// The lowest character each length may encode: anything lower is overlong.
constexpr char32_t lowestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
// The bits of the first byte that belong to the character, by length.
constexpr unsigned char leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};

} // namespace

std::size_t utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

Utf8Character decodeUtf8(std::string_view bytes)
{
    const std::size_t length = bytes.empty() ? 0 : utf8Length(static_cast<unsigned char>(bytes[0]));
    if (length == 0 || bytes.size() < length)
        return {};
    char32_t code = static_cast<unsigned char>(bytes[0]) & leadBits[length];
    for (std::size_t at = 1; at < length; ++at) {
        const auto next = static_cast<unsigned char>(bytes[at]);
        if ((next & continuationMask) != continuationMark)
            return {};
        code = code << 6 | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < lowestOfLength[length] || code > 0x10FFFF || surrogate)
        return {};
    return {code, length};
}

std::string encodeUtf8(char32_t code)
{
    std::string bytes;
    auto put = [&bytes](char32_t value) { bytes.push_back(static_cast<char>(value)); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | code >> 6);
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | code >> 12);
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | code >> 18);
        put(0x80 | (code >> 12 & 0x3F));
        put(0x80 | (code >> 6 & 0x3F));
        put(0x80 | (code & 0x3F));
    }
    return bytes;
}
