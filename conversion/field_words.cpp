#include "conversion/field_words.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t shortNameLength = 8;
constexpr std::size_t shortExtensionLength = 3;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The characters a file name may hold besides letters and digits; of the
// bytes above 127 the letters, not the lines, shades and symbols.
constexpr std::array<bool, 256> nameCharacters = [] {
    std::array<bool, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[static_cast<std::size_t>(c)] = table[static_cast<std::size_t>(c + 32)] = true;
    for (char c : std::string_view("!#$%&'()-@^_`{}~"))
        table[static_cast<unsigned char>(c)] = true;
    for (int c = 128; c <= 175; ++c)
        table[static_cast<std::size_t>(c)] = true;
    for (int c = 224; c <= 238; ++c)
        table[static_cast<std::size_t>(c)] = true;
    return table;
}();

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

// A flag glued to a date's end: at most one character, not a letter or digit.
bool endsAsDate(std::string_view word, std::size_t at)
{
    return at == word.size() || (at + 1 == word.size() && !isLetter(word[at]) && !isDigit(word[at]));
}

// The day, the month's name and the year, blanks between: 9 Jun 88.
bool isSpacedDate(std::string_view words)
{
    std::size_t at = digitsAt(words, 0);
    if (at == 0 || at > 2)
        return false;
    while (at < words.size() && isBlankCharacter(words[at]))
        ++at;
    if (!isMonth(words.substr(at, 3)))
        return false;
    at += 3;
    const std::size_t blanks = at;
    while (at < words.size() && isBlankCharacter(words[at]))
        ++at;
    const std::size_t year = digitsAt(words, at);
    return at > blanks && (year == 2 || year == 4) && endsAsDate(words, at + year);
}

// Three groups joined by - or /: digits or a month name in the middle, then
// at most one flag character; or a spaced date.
bool isDate(std::string_view word)
{
    if (word.find(' ') != std::string_view::npos || word.find('\t') != std::string_view::npos)
        return isSpacedDate(word);
    std::size_t at = digitsAt(word, 0);
    if (at == 0 || at > 4 || at >= word.size() || (word[at] != '-' && word[at] != '/'))
        return false;
    const char separator = word[at++];
    const std::size_t middle = digitsAt(word, at);
    if (middle == 0 ? !isMonth(word.substr(at, 3)) : middle > 2)
        return false;
    at += middle == 0 ? 3 : middle;
    if (at >= word.size() || word[at] != separator)
        return false;
    const std::size_t year = digitsAt(word, at + 1);
    if (year != 2 && year != 4)
        return false;
    return endsAsDate(word, at + 1 + year);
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

} // namespace

bool isNameCharacter(char c)
{
    return nameCharacters[static_cast<unsigned char>(c)];
}

WordKind wordKind(std::string_view word)
{
    if (word.empty())
        return WordKind::other;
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

NameShape nameShape(std::string_view word)
{
    if (word.empty() || !std::ranges::all_of(word, [](char c) { return c == '.' || isNameCharacter(c); }))
        return NameShape::none;
    if (!std::ranges::any_of(word, [](char c) { return isLetter(c) || isDigit(c); }))
        return NameShape::none;
    const std::size_t dot = word.rfind('.');
    if (dot == std::string_view::npos)
        return word.size() <= shortNameLength ? NameShape::bare : NameShape::none;
    const std::string_view base = word.substr(0, dot);
    const std::string_view extension = word.substr(dot + 1);
    if (base.empty() || extension.empty() || base.front() == '.' || base.back() == '.')
        return NameShape::none;
    const bool short83 = base.size() <= shortNameLength && extension.size() <= shortExtensionLength &&
                         base.find('.') == std::string_view::npos;
    return short83 ? NameShape::short83 : NameShape::longName;
}

LineWord nextWord(std::string_view line, std::size_t& at)
{
    while (at < line.size() && isBlankCharacter(line[at]))
        ++at;
    const std::size_t start = at;
    while (at < line.size() && !isBlankCharacter(line[at]))
        ++at;
    return {line.substr(start, at - start), static_cast<int>(start) + 1};
}

LineWord nextFieldWord(std::string_view line, std::size_t& at)
{
    const LineWord word = nextWord(line, at);
    if (word.text.empty() || word.text.size() > 2 || digitsAt(word.text, 0) != word.text.size())
        return word;
    std::size_t after = at;
    const LineWord month = nextWord(line, after);
    nextWord(line, after); // the year, which isSpacedDate checks
    const std::size_t start = static_cast<std::size_t>(word.column - 1);
    const std::string_view spaced = line.substr(start, after - start);
    if (!isMonth(month.text) || !isSpacedDate(spaced))
        return word;
    at = after;
    return {spaced, word.column};
}
