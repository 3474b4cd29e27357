#include "conversion/listing_measure.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "conversion/rich_layout.h"
#include "conversion/rich_lines.h"
#include "conversion/rich_record.h"

namespace {

constexpr std::size_t shortNameLength = 8;
constexpr std::size_t shortExtensionLength = 3;
constexpr std::string_view pathStart = "path:";
const Text anyRules = HeaderRule{}.rules;

bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// How many characters from `at` may stand in a name, the dot aside.
std::size_t nameRun(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && text[end] != '.' && isNameCharacter(text[end]))
        ++end;
    return end - at;
}

// The column of the extension dot of a line that starts, after blanks, with
// an 8.3 name (its name part padded with blanks or not); 0 for a line that
// starts with a name in capitals without extension and then, after a wider
// gap, more text; nothing for any other line.
std::optional<std::int64_t> recordLikeDotColumn(std::string_view line)
{
    const std::size_t start = line.size() - withoutLeadingBlanks(line).size();
    const std::size_t name = nameRun(line, start);
    const std::string_view base = line.substr(start, name);
    if (name == 0 || name > shortNameLength || !std::ranges::any_of(base, isLetter))
        return std::nullopt;
    std::size_t dot = start + name;
    while (dot < line.size() && line[dot] == ' ' && dot - start < shortNameLength)
        ++dot;
    if (dot < line.size() && line[dot] == '.') {
        const std::size_t extension = nameRun(line, dot + 1);
        const std::size_t end = dot + 1 + extension;
        if (extension != 0 && extension <= shortExtensionLength && (end == line.size() || isBlank(line[end])))
            return static_cast<std::int64_t>(dot + 1);
        return std::nullopt;
    }
    const std::string_view gap = line.substr(start + name, 2);
    const bool wideGap = gap == "  " || (!gap.empty() && gap.front() == '\t');
    const bool capitals = std::ranges::none_of(base, [](char c) { return c >= 'a' && c <= 'z'; });
    if (capitals && wideGap && !withoutLeadingBlanks(line.substr(start + name)).empty())
        return 0;
    return std::nullopt;
}

bool looksLikeContinuation(std::string_view line)
{
    const std::string_view text = withoutLeadingBlanks(line);
    if (text.empty())
        return false;
    return text.size() < line.size() || text.front() == '|' || text.front() == '+';
}

bool startsWithIgnoringCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() &&
           std::ranges::equal(text.substr(0, start.size()), start,
                              [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool looksLikeHeader(std::string_view before, std::string_view line, std::string_view next, bool hasNext)
{
    if (trimBlanks(line).empty() || isRuleOf(line, anyRules))
        return false;
    if (!bracketedTitle(line, anyRules).empty())
        return true;
    if (!hasNext)
        return false;
    return (isRuleOf(before, anyRules) && isRuleOf(next, anyRules)) ||
           (isBoxTop(before) && isBoxBottom(next) && !boxTitle(line).empty()) ||
           startsWithIgnoringCase(withoutLeadingBlanks(next), pathStart);
}

} // namespace

void LossMeasure::take(std::int64_t number, std::string_view line, MeasuredKind kind, std::string_view name)
{
    if (kind == MeasuredKind::record && !isFileName(name, NameRule{0, false, longNames_}))
        add(measure_.badNames, number, line);
    if (holding_)
        decideHeld(line, true);
    before_.swap(held_);
    held_.assign(line);
    heldNumber_ = number;
    heldKind_ = kind;
    holding_ = true;
}

void LossMeasure::finish()
{
    if (holding_)
        decideHeld({}, false);
    holding_ = false;
}

void LossMeasure::add(MeasuredGroup& group, std::int64_t number, std::string_view line) const
{
    ++group.count;
    if (group.first.size() < shownPerGroup_)
        group.first.emplace_back(number, Text(line));
}

void LossMeasure::decideHeld(std::string_view next, bool hasNext)
{
    bool continuing = heldKind_ == MeasuredKind::record || heldKind_ == MeasuredKind::continuation;
    if (heldKind_ == MeasuredKind::dropped) {
        if (afterRecord_ && looksLikeContinuation(held_)) {
            add(measure_.continuationsDropped, heldNumber_, held_);
            continuing = true;
        } else if (const std::optional<std::int64_t> dot = recordLikeDotColumn(held_)) {
            add(*dot == 0 ? measure_.recordLikeWithoutExtension : measure_.recordLikeByDotColumn[*dot], heldNumber_,
                held_);
        } else if (looksLikeHeader(before_, held_, next, hasNext)) {
            add(measure_.headerLike, heldNumber_, held_);
        }
    }
    afterRecord_ = continuing;
}
