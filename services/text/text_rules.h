#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>

#include "services/text/text.h"

// The text rules the screens and passes cut and build their texts with.
// Counts and positions are the 16-bit values of the callers; positions count
// from 1. The cutting rules return views into the text they are given.

// The text without its leading blanks (code 32 only). Inline: the
// reformatting trims every record's description, which mostly has none.
inline std::string_view trimLeading(std::string_view text)
{
    std::size_t first = 0;
    while (first < text.size() && text[first] == ' ')
        ++first;
    return text.substr(first);
}

// A byte from "a" to "z" lowered by 32; every other byte unchanged.
constexpr char upperCaseByte(char byte)
{
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - ('a' - 'A')) : byte;
}

// The text with upperCaseByte applied to each byte.
Text upperCase(std::string_view text);

// n copies of the low 8 bits of code. Fails with illegalFunctionCall for a
// negative n.
Text repeatChar(int count, int code);

// n copies of the first character of text. Fails with illegalFunctionCall for
// a negative n or an empty text.
Text repeatChar(int count, std::string_view text);

// The one-character text of a code 0 to 255; other codes fail with
// illegalFunctionCall.
Text charText(int code);

// Fail with illegalFunctionCall: the way out of the cutting rules below, which
// the passes call on every line and so are inline.
[[noreturn]] void refuseCut();

// The first n characters (all of them when n is the length or more). A
// negative n fails with illegalFunctionCall.
inline std::string_view leftPart(std::string_view text, int count)
{
    if (count < 0)
        refuseCut();
    return text.substr(0, std::min(text.size(), static_cast<std::size_t>(count)));
}

// The last n characters, by the same rules as leftPart. One of the cutting
// rules, though no screen or pass cuts from the right.
inline std::string_view rightPart(std::string_view text, int count)
{
    if (count < 0)
        refuseCut();
    return text.substr(text.size() - std::min(text.size(), static_cast<std::size_t>(count)));
}

// At most n characters from position start; empty when start lies beyond the
// end. A start below 1 or a negative n fails with illegalFunctionCall.
inline std::string_view midPart(std::string_view text, int start, int count)
{
    if (start < 1 || count < 0)
        refuseCut();
    const auto offset = static_cast<std::size_t>(start - 1);
    if (offset >= text.size())
        return {};
    return text.substr(offset, static_cast<std::size_t>(count));
}

// Whether part occurs anywhere in text (the empty part occurs in every text).
bool holdsText(std::string_view text, std::string_view part);

// Where part first occurs in text, or npos. Takes the widest of the searches
// below.
std::size_t findText(std::string_view text, std::string_view part);

// The searches this machine can run, each with the same answer as findText,
// widest last; listed so that the tests hold every one of them to it.
using TextFind = std::size_t (*)(std::string_view text, std::string_view part);
std::span<const TextFind> textFinds();

// a followed by b. Fails with illegalFunctionCall when the result would be
// longer than maxTextLength.
Text joinTexts(std::string_view a, std::string_view b);

// Fail with illegalFunctionCall when the parts joined would be longer than
// maxTextLength: the limit of every join, for a caller that writes the parts
// where they go without joining them first.
inline void checkJoinedLength(std::initializer_list<std::string_view> parts)
{
    std::size_t length = 0;
    for (std::string_view part : parts)
        length += part.size();
    if (length > maxTextLength)
        refuseCut();
}

// The parts joined into a buffer the caller keeps from line to line, so that
// a pass builds its lines without allocating one per line; the same limit as
// joinTexts. The parts must not point into the buffer.
std::string_view joinInto(Text& buffer, std::initializer_list<std::string_view> parts);
