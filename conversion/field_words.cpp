#include "conversion/field_words.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "services/text/byte_block.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr std::array<std::string_view, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                     "jul", "aug", "sep", "oct", "nov", "dec"};

// The length of the run of digits at `at`.
std::size_t digitsAt(std::string_view word, std::size_t at)
{
    std::size_t end = at;
    while (end < word.size() && isDigit(word[end]))
        ++end;
    return end - at;
}

bool isMonth(std::string_view word)
{
    if (word.size() != 3)
        return false;
    std::array<char, 3> lower{};
    std::ranges::transform(word, lower.begin(), [](char c) { return static_cast<char>(c | 0x20); });
    return std::ranges::find(months, std::string_view(lower.data(), 3)) != months.end();
}

// The length of a date's end at `at`: nothing, or one flag character glued
// on that is not a letter or digit (* or √), where a blank or the text's end
// follows.
std::size_t flagLength(std::string_view text, std::size_t at)
{
    const bool flag = at < text.size() && !isBlankCharacter(text[at]) && !isLetter(text[at]) && !isDigit(text[at]);
    const std::size_t end = at + (flag ? 1 : 0);
    return end == text.size() || isBlankCharacter(text[end]) ? end - at : std::string_view::npos;
}

// The day, the month's name and the year, blanks between: 9 Jun 88.
std::size_t spacedDateLength(std::string_view text)
{
    std::size_t at = digitsAt(text, 0);
    if (at == 0 || at > 2 || at >= text.size() || !isBlankCharacter(text[at]))
        return 0;
    while (at < text.size() && isBlankCharacter(text[at]))
        ++at;
    if (!isMonth(text.substr(at, 3)) || at + 3 >= text.size() || !isBlankCharacter(text[at + 3]))
        return 0;
    at += 3;
    while (at < text.size() && isBlankCharacter(text[at]))
        ++at;
    const std::size_t year = digitsAt(text, at);
    const std::size_t flag = flagLength(text, at + year);
    return (year == 2 || year == 4) && flag != std::string_view::npos ? at + year + flag : 0;
}

// Three groups joined by - or /, digits or a month's name in the middle.
std::size_t joinedDateLength(std::string_view text)
{
    std::size_t at = digitsAt(text, 0);
    if (at == 0 || at > 4 || at >= text.size() || (text[at] != '-' && text[at] != '/'))
        return 0;
    const char separator = text[at++];
    const std::size_t middle = digitsAt(text, at);
    if (middle == 0 ? !isMonth(text.substr(at, 3)) : middle != 2)
        return 0;
    at += middle == 0 ? 3 : middle;
    if (at >= text.size() || text[at] != separator)
        return 0;
    const std::size_t year = digitsAt(text, at + 1);
    const std::size_t flag = flagLength(text, at + 1 + year);
    return (year == 2 || year == 4) && flag != std::string_view::npos ? at + 1 + year + flag : 0;
}

bool isDate(std::string_view word)
{
    return dateLength(word) == word.size();
}

bool isSize(std::string_view word)
{
    std::size_t at = digitsAt(word, 0);
    while (at != 0 && at + 1 < word.size() && word[at] == ',' && isDigit(word[at + 1]))
        at += 1 + digitsAt(word, at + 1);
    if (at != 0 && at + 1 == word.size() && std::string_view("kKMb").find(word[at]) != std::string_view::npos)
        ++at;
    return at != 0 && at == word.size();
}

bool isTime(std::string_view word)
{
    std::size_t at = digitsAt(word, 0);
    if (at == 0 || at > 2)
        return false;
    for (int group = 0; group < 2 && at < word.size() && word[at] == ':'; ++group) {
        if (digitsAt(word, at + 1) != 2)
            return false;
        at += 3;
    }
    if (at < 3)
        return false;
    if (at < word.size() && (word[at] == 'a' || word[at] == 'p'))
        at += at + 1 < word.size() && word[at + 1] == 'm' ? 2 : 1;
    return at == word.size();
}

bool isCount(std::string_view word)
{
    return word.size() >= 3 && word.front() == '[' && word.back() == ']' &&
           std::all_of(word.begin() + 1, word.end() - 1, isDigit);
}

bool isMark(std::string_view word)
{
    return word.back() == ':' || std::ranges::none_of(word, [](char c) { return isLetter(c) || isDigit(c); });
}

// The date most listings write, 12-05-93 or 12/05/93 and then a blank or
// the text's end, told in one look; 0 for any other text.
std::size_t plainDateLength(std::string_view text)
{
    constexpr std::size_t length = 8;
    if (text.size() < length || (text.size() > length && !isBlankCharacter(text[length])))
        return 0;
    const char separator = text[2];
    const bool digits = isDigit(text[0]) && isDigit(text[1]) && isDigit(text[3]) && isDigit(text[4]) &&
                        isDigit(text[6]) && isDigit(text[7]);
    return digits && (separator == '-' || separator == '/') && text[5] == separator ? length : 0;
}

// The place of the blank that ends the word at `at`, or the line's end.
// Most words end within sixteen bytes, told from a block of them at once.
std::size_t wordEnd(std::string_view line, std::size_t at)
{
    if (at < line.size() && line.size() - at >= byteBlockSize) {
        const ByteBlock block = loadBlock(line.data() + at);
        const std::uint32_t blanks = bitsOfMarks(bytesEqualTo(block, ' ') | bytesEqualTo(block, '\t'));
        if (blanks != 0)
            return at + static_cast<std::size_t>(std::countr_zero(blanks));
        at += byteBlockSize;
    }
    while (at < line.size() && !isBlankCharacter(line[at]))
        ++at;
    return at;
}

} // namespace

WordKind wordKind(std::string_view word)
{
    if (word.empty())
        return WordKind::other;
    // Every kind but a mark starts with a digit or a bracket; a description's
    // words mostly with neither.
    if (!isDigit(word.front()) && word.front() != '[')
        return isMark(word) ? WordKind::mark : WordKind::other;
    if (isSize(word))
        return WordKind::size;
    if (isDate(word))
        return WordKind::date;
    if (isTime(word))
        return WordKind::time;
    if (isCount(word))
        return WordKind::count;
    return isMark(word) ? WordKind::mark : WordKind::other;
}

// The character after the first digits tells the form: a blank the spaced
// one, - or / the joined one.
std::size_t dateLength(std::string_view text)
{
    if (const std::size_t plain = plainDateLength(text))
        return plain;
    const std::size_t digits = digitsAt(text, 0);
    if (digits < text.size() && isBlankCharacter(text[digits]))
        return spacedDateLength(text);
    return joinedDateLength(text);
}

LineWord nextFieldWord(std::string_view line, std::size_t& at)
{
    LineWord word = nextWord(line, at);
    const auto start = static_cast<std::size_t>(word.column - 1);
    const std::size_t spaced = word.text.empty() ? 0 : spacedDateLength(line.substr(start));
    if (spaced != 0) {
        word.text = line.substr(start, spaced);
        at = start + spaced;
    }
    return word;
}

LineWord nextWord(std::string_view line, std::size_t& at)
{
    while (at < line.size() && isBlankCharacter(line[at]))
        ++at;
    const std::size_t start = at;
    at = wordEnd(line, at);
    return {line.substr(start, at - start), static_cast<int>(start) + 1};
}
