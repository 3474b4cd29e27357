#include "conversion/rich_lines.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "services/text/text_rules.h"

namespace {

constexpr std::size_t shortestRule = 3;
constexpr std::string_view boxTops = "\xC9\xDA\xD5\xD6";    // ╔ ┌ ╒ ╓
// What closes a title's box below: its bottom, or a dividing line under the
// title when the box goes on with column captions (╟ ├ ╠ ╞).
constexpr std::string_view boxBottoms = "\xC8\xC0\xD4\xD3\xC7\xC3\xCC\xC6"; // ╚ └ ╘ ╙ ╟ ├ ╠ ╞
constexpr std::string_view boxBars = "\xBA\xB3";            // ║ │

bool isBoxBar(char c)
{
    return c == boxBars[0] || c == boxBars[1];
}

bool startsWithOneOf(std::string_view text, std::string_view characters)
{
    return !text.empty() && characters.find(text.front()) != std::string_view::npos;
}

bool onlyRulesOrBlanks(std::string_view text, std::string_view rules)
{
    return std::ranges::all_of(text, [rules](char c) { return isBlank(c) || rules.find(c) != std::string_view::npos; });
}

// starts_with, told by the first character for most lines, which is far
// cheaper than a comparison's call.
bool startsWithText(std::string_view text, std::string_view start)
{
    return start.empty() || (!text.empty() && text.front() == start.front() && text.starts_with(start));
}

} // namespace

bool isRuleOf(std::string_view line, std::string_view rules)
{
    // Most lines are no rule, and tell it by their first character.
    std::size_t ruleCharacters = 0;
    for (const char c : line) {
        if (isBlank(c))
            continue;
        if (rules.find(c) == std::string_view::npos)
            return false;
        ++ruleCharacters;
    }
    return ruleCharacters >= shortestRule;
}

bool isBoxTop(std::string_view line)
{
    return startsWithOneOf(withoutLeadingBlanks(line), boxTops);
}

bool isBoxBottom(std::string_view line)
{
    return startsWithOneOf(withoutLeadingBlanks(line), boxBottoms);
}

std::string_view boxTitle(std::string_view line)
{
    const std::string_view box = trimBlanks(line);
    if (box.size() < 2 || !startsWithOneOf(box, boxBars) || boxBars.find(box.back()) == std::string_view::npos)
        return {};
    return trimBlanks(box.substr(1, box.size() - 2));
}

std::string_view bracketedTitle(std::string_view line, std::string_view rules)
{
    const std::string_view text = trimBlanks(line);
    const std::size_t open = text.find('[');
    const std::size_t close = text.rfind(']');
    if (!startsWithOneOf(text, rules) || open == std::string_view::npos || close == std::string_view::npos ||
        close < open || !onlyRulesOrBlanks(text.substr(0, open), rules) ||
        !onlyRulesOrBlanks(text.substr(close + 1), rules))
        return {};
    return trimBlanks(text.substr(open + 1, close - open - 1));
}

RichLineRules::RichLineRules(const RichLayout& layout)
    : layout_(layout), titlesByNeighbours_(std::ranges::any_of(layout.headers, [](const HeaderRule& rule) {
          return rule.form == HeaderForm::betweenRules || rule.form == HeaderForm::box ||
                 rule.form == HeaderForm::followedBy;
      })),
      rulesBefore_(std::ranges::any_of(layout.headers, [](const HeaderRule& rule) {
          return rule.form == HeaderForm::betweenRules || rule.form == HeaderForm::box;
      }))
{
}

// Ignored lines first; then a continuation of the record before, which may
// look like a record when indented; then the record, which stays one when it
// also has a header's layout or marker, as under a ZORLX.CFG type; then the
// headers, those told by their neighbours before those told by a marker.
bool RichLineRules::decideNow(RichLine& line)
{
    line.kind = RichLineKind::dropped;
    if (std::exchange(state_.takenByHeader, false))
        return true;
    const IndentedLine indented(line.text);
    if (isIgnoredLine(indented, layout_))
        return true;
    if (state_.afterRecord && hasContinuationForm(indented, layout_.continuation, line.kept)) {
        line.kind = RichLineKind::continuation;
        return true;
    }
    if (const std::optional<RichRecord> record = richRecordOf(indented, layout_)) {
        line.kind = RichLineKind::record;
        line.record = *record;
        return true;
    }
    const bool bracketed = std::ranges::any_of(layout_.headers, [&line](const HeaderRule& rule) {
        return rule.form == HeaderForm::bracketed && !bracketedTitle(line.text, rule.rules).empty();
    });
    if (!bracketed && titlesByNeighbours_ && !trimBlanks(line.text).empty())
        return false;
    line.kind = bracketed || holdsHeaderMarker(line.text, layout_) ? RichLineKind::areaHeader : RichLineKind::dropped;
    return true;
}

void RichLineRules::hold(std::string_view line)
{
    state_.held.assign(line);
    heldNumber_ = number_;
    state_.rulesBeforeHeld = state_.rulesOfBefore;
    state_.boxTopBeforeHeld = state_.boxTopBefore;
    state_.holding = true;
}

RichLine RichLineRules::decideHeld(std::string_view next, bool hasNext)
{
    RichLine decided{heldNumber_, RichLineKind::dropped, state_.held, state_.held, {}};
    if (const HeaderRule* header = structuralHeader(next, hasNext)) {
        state_.takenByHeader = header->form == HeaderForm::followedBy;
        decided.kind = RichLineKind::areaHeader;
    } else if (holdsHeaderMarker(state_.held, layout_)) {
        decided.kind = RichLineKind::areaHeader;
    }
    return decided;
}

void RichLineRules::noteRulesBefore(std::string_view line)
{
    state_.rulesOfBefore = 0;
    for (std::size_t index = 0; index < layout_.headers.size() && index < 64; ++index)
        if (layout_.headers[index].form == HeaderForm::betweenRules && isRuleOf(line, layout_.headers[index].rules))
            state_.rulesOfBefore |= std::uint64_t{1} << index;
    state_.boxTopBefore = isBoxTop(line);
}

bool isIgnoredLine(const IndentedLine& line, const RichLayout& layout)
{
    if (layout.ignored.empty())
        return false;
    std::size_t start = line.indent;
    while (start < line.text.size() && (isBlank(line.text[start]) || isBoxBar(line.text[start])))
        ++start;
    if (start == line.text.size())
        return false;
    const std::string_view text = line.text.substr(start);
    for (const Text& ignored : layout.ignored)
        if (startsWithText(text, ignored))
            return true;
    return false;
}

const HeaderRule* RichLineRules::structuralHeader(std::string_view next, bool hasNext) const
{
    const std::string_view line = state_.held;
    if (!hasNext)
        return nullptr;
    for (std::size_t index = 0; index < layout_.headers.size(); ++index) {
        const HeaderRule& rule = layout_.headers[index];
        bool holds = false;
        switch (rule.form) {
        case HeaderForm::betweenRules:
            holds = index < 64 && (state_.rulesBeforeHeld >> index & 1) != 0 && isRuleOf(next, rule.rules) &&
                    !isRuleOf(line, rule.rules);
            break;
        case HeaderForm::box:
            holds = state_.boxTopBeforeHeld && isBoxBottom(next) && !boxTitle(line).empty();
            break;
        case HeaderForm::followedBy:
            holds = withoutLeadingBlanks(next).starts_with(rule.text);
            break;
        case HeaderForm::start:
        case HeaderForm::anywhere:
        case HeaderForm::bracketed: // decided as the line is taken
            break;
        }
        if (holds)
            return &rule;
    }
    return nullptr;
}

bool holdsHeaderMarker(std::string_view line, const RichLayout& layout)
{
    return std::ranges::any_of(layout.headers, [line](const HeaderRule& rule) {
        return (rule.form == HeaderForm::start && startsWithText(line, rule.text)) ||
               (rule.form == HeaderForm::anywhere && holdsText(line, rule.text));
    });
}

bool hasContinuationForm(const IndentedLine& line, const ContinuationRule& rule, std::string_view& text)
{
    std::string_view rest;
    const std::string_view unindented = line.unindented();
    const auto indent = static_cast<int>(line.indent);
    if (!rule.prefix.empty()) {
        const bool atColumn = rule.column == 0 || indent == rule.column - 1;
        if (atColumn && startsWithText(unindented, rule.prefix))
            rest = unindented.substr(rule.prefix.size());
        else if (rule.indent == 0)
            return false;
    }
    if (rest.data() == nullptr) {
        if (rule.indent == 0 || indent < rule.indent || unindented.empty())
            return false;
        rest = unindented;
    }
    if (!rule.after.empty()) {
        const std::size_t after = line.text.find(rule.after);
        rest = after == std::string_view::npos ? std::string_view() : line.text.substr(after + rule.after.size());
    }
    text = trimBlanks(rest);
    return true;
}
