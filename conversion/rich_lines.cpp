#include "conversion/rich_lines.h"

#include <algorithm>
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
bool RichLineRules::decideNow(RichLine& line, const LineFacts* ahead)
{
    line.kind = RichLineKind::dropped;
    if (std::exchange(takenByHeader_, false))
        return true;
    const LineFacts facts = ahead != nullptr ? *ahead : lineFactsOf(line.text, layout_, afterRecord_);
    const auto part = [&line](LineFacts::Part part) { return line.text.substr(part.at, part.size); };
    if (facts.has(LineFacts::ignored))
        return true;
    if (afterRecord_ && facts.has(LineFacts::continuationForm)) {
        line.kind = RichLineKind::continuation;
        line.kept = part(facts.kept);
        return true;
    }
    if (facts.has(LineFacts::record)) {
        line.kind = RichLineKind::record;
        line.record = {part(facts.name), part(facts.description)};
        return true;
    }
    const bool bracketed = facts.has(LineFacts::bracketed);
    if (!bracketed && titlesByNeighbours_ && !facts.has(LineFacts::blank)) {
        heldMarked_ = facts.has(LineFacts::marked); // for the line held
        return false;
    }
    line.kind = bracketed || facts.has(LineFacts::marked) ? RichLineKind::areaHeader : RichLineKind::dropped;
    return true;
}

namespace {

LineFacts::Part partOf(std::string_view line, std::string_view part)
{
    if (part.empty())
        return {};
    return {static_cast<std::uint16_t>(part.data() - line.data()), static_cast<std::uint16_t>(part.size())};
}

} // namespace

LineFacts lineFactsOf(std::string_view text, const RichLayout& layout, std::optional<bool> afterRecord)
{
    const IndentedLine line(text);
    LineFacts facts;
    facts.lineSize = static_cast<std::uint16_t>(line.text.size());
    const auto set = [&facts](LineFacts::Flag flag) { facts.flags |= flag; };
    if (isIgnoredLine(line, layout)) {
        set(LineFacts::ignored);
        return facts;
    }
    std::string_view kept;
    if (afterRecord.value_or(true) && hasContinuationForm(line, layout.continuation, kept)) {
        set(LineFacts::continuationForm);
        facts.kept = partOf(line.text, kept);
        if (afterRecord.has_value())
            return facts;
    }
    if (const std::optional<RichRecord> record = richRecordOf(line, layout)) {
        set(LineFacts::record);
        facts.name = partOf(line.text, record->name);
        facts.description = partOf(line.text, record->description);
        return facts;
    }
    if (std::ranges::any_of(layout.headers, [&line](const HeaderRule& rule) {
            return rule.form == HeaderForm::bracketed && !bracketedTitle(line.text, rule.rules).empty();
        }))
        set(LineFacts::bracketed);
    if (holdsHeaderMarker(line.text, layout))
        set(LineFacts::marked);
    if (trimBlanks(line.text).empty())
        set(LineFacts::blank);
    return facts;
}

void RichLineRules::hold(std::string_view line)
{
    held_.assign(line);
    heldNumber_ = number_;
    rulesBeforeHeld_ = rulesOfBefore_;
    boxTopBeforeHeld_ = boxTopBefore_;
    holding_ = true;
}

RichLine RichLineRules::decideHeld(std::string_view next, bool hasNext)
{
    RichLine decided{heldNumber_, RichLineKind::dropped, held_, held_, {}};
    if (const HeaderRule* header = structuralHeader(next, hasNext)) {
        takenByHeader_ = header->form == HeaderForm::followedBy;
        decided.kind = RichLineKind::areaHeader;
    } else if (heldMarked_) {
        decided.kind = RichLineKind::areaHeader;
    }
    return decided;
}

void RichLineRules::noteBefore(std::string_view line, RichLineKind kind)
{
    afterRecord_ = kind == RichLineKind::record || kind == RichLineKind::continuation;
    if (!rulesBefore_)
        return;
    rulesOfBefore_ = 0;
    for (std::size_t index = 0; index < layout_.headers.size() && index < 64; ++index)
        if (layout_.headers[index].form == HeaderForm::betweenRules && isRuleOf(line, layout_.headers[index].rules))
            rulesOfBefore_ |= std::uint64_t{1} << index;
    boxTopBefore_ = isBoxTop(line);
}

bool isIgnoredLine(const IndentedLine& line, const RichLayout& layout)
{
    if (layout.ignored.empty())
        return false;
    std::size_t start = line.indent;
    while (start < line.text.size() && (isBlank(line.text[start]) || isBoxBar(line.text[start])))
        ++start;
    const std::string_view text = line.text.substr(start);
    return std::ranges::any_of(layout.ignored, [text](const Text& start) {
        return !text.empty() && startsWithText(text, start);
    });
}

const HeaderRule* RichLineRules::structuralHeader(std::string_view next, bool hasNext) const
{
    const std::string_view line = held_;
    if (!hasNext)
        return nullptr;
    for (std::size_t index = 0; index < layout_.headers.size(); ++index) {
        const HeaderRule& rule = layout_.headers[index];
        bool holds = false;
        switch (rule.form) {
        case HeaderForm::betweenRules:
            holds = index < 64 && (rulesBeforeHeld_ >> index & 1) != 0 && isRuleOf(next, rule.rules) &&
                    !isRuleOf(line, rule.rules);
            break;
        case HeaderForm::box:
            holds = boxTopBeforeHeld_ && isBoxBottom(next) && !boxTitle(line).empty();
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
