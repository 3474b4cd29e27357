#include "conversion/line_statistics.h"

#include <algorithm>
#include <optional>

#include "conversion/field_words.h"
#include "conversion/inference_reasons.h"
#include "conversion/rich_record.h"
#include "conversion/types_file.h"

namespace {

constexpr std::string_view continuationMarks = "|:+";
constexpr std::string_view descriptionMarks = ":|]-";

// A record's description and the lines after it are told by a share of the
// lines they are counted over: this one or more.
constexpr double mostLines = 0.8;
constexpr double nearlyAll = 0.97;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::uint8_t byteOf(char c)
{
    return static_cast<std::uint8_t>(c);
}

bool hasLetters(std::string_view line)
{
    return std::ranges::any_of(line, isLetter);
}

bool isRuleCharacter(char c)
{
    return std::string_view("-=*_~\xC4\xCD").find(c) != std::string_view::npos;
}

// A line of one rule character repeated, blanks aside: its character, or 0.
char ruleOf(std::string_view line)
{
    const std::string_view text = trimBlanks(line);
    if (text.size() < 5 || !isRuleCharacter(text.front()) ||
        !std::ranges::all_of(text, [&](char c) { return c == text.front(); }))
        return 0;
    return text.front();
}

// A line of box-drawing characters only, blanks aside, that starts with a
// top corner: ╔ ╓ ╒ ┌.
bool isTopBorder(std::string_view line)
{
    const std::string_view text = trimBlanks(line);
    const auto boxDrawing = [](char c) { return isBlankCharacter(c) || (byteOf(c) >= 0xB3 && byteOf(c) <= 0xDA); };
    const auto topCorner = [](char c) { return c == '\xC9' || c == '\xD6' || c == '\xD5' || c == '\xDA'; };
    return text.size() >= 5 && topCorner(text.front()) && std::ranges::all_of(text, boxDrawing);
}

// A line with bars at both ends (│ or ║) and letters between.
bool isBarred(std::string_view line)
{
    const std::string_view text = trimBlanks(line);
    const auto bar = [](char c) { return c == '\xB3' || c == '\xBA'; };
    return text.size() >= 3 && bar(text.front()) && bar(text.back()) && hasLetters(text);
}

// A line of column captions: two of the words listings head their columns with.
bool isCaption(std::string_view line)
{
    static constexpr std::array<std::string_view, 11> captions = {
        "name", "filename", "file", "size", "date", "description", "bytes", "dl", "dls", "downloads", "ext"};
    const auto isCaptionWord = [](std::string_view word) {
        return std::ranges::any_of(captions, [word](std::string_view caption) {
            return std::ranges::equal(word, caption, [](char c, char lower) { return (c | 0x20) == lower; });
        });
    };
    int found = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= line.size(); ++at) {
        if (at < line.size() && isLetter(line[at]))
            continue;
        found += at > start && isCaptionWord(line.substr(start, at - start)) ? 1 : 0;
        start = at + 1;
    }
    return found >= 2;
}

// A rule with the title in brackets: =====[ Title ]=====.
bool isBracketed(std::string_view line)
{
    const std::string_view text = trimBlanks(line);
    const std::size_t open = text.find('[');
    const std::size_t close = text.rfind(']');
    const auto rules = [](std::string_view part) { return std::ranges::all_of(part, isRuleCharacter); };
    return open != std::string_view::npos && open >= 3 && close != std::string_view::npos && close > open &&
           rules(text.substr(0, open)) && rules(text.substr(close + 1));
}

// What an area header recognised by its start starts with: the words before
// a number among its first three (Area 1: … gives "Area "); else a run of one
// character that is no letter or digit (**** gives "****"); else, a weak key,
// its first word.
struct StartKey {
    std::string text;
    bool weak = false;
};

StartKey startKey(std::string_view line)
{
    std::size_t at = 0;
    for (int word = 0; word < 3; ++word) {
        const LineWord next = nextWord(line, at);
        const auto digit = std::ranges::find_if(next.text, isDigit);
        if (next.text.empty())
            break;
        if (digit == next.text.end())
            continue;
        const std::string_view before = line.substr(0, static_cast<std::size_t>(&*digit - line.data()));
        const std::size_t lastLetter = before.find_last_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        if (lastLetter != std::string_view::npos)
            return {std::string(before.substr(0, lastLetter + 1)) + " "};
        break;
    }
    std::size_t start = 0;
    const LineWord first = nextWord(line, start);
    const std::string_view text = first.text;
    const std::string lead(line.substr(0, static_cast<std::size_t>(first.column - 1)));
    if (text.size() >= 2 && !isLetter(text[0]) && !isDigit(text[0]) && text[1] == text[0]) {
        std::size_t run = 2;
        while (run < 4 && run < text.size() && text[run] == text[0])
            ++run;
        return {lead + std::string(text.substr(0, run))};
    }
    return {lead + std::string(text) + " ", true};
}

constexpr std::string_view boxVote = "box";
constexpr std::string_view bracketedVote = "bracketed";
constexpr std::string_view betweenRulesVote = "between-rules";
constexpr std::string_view followedByVote = "followed-by:";
constexpr std::string_view startVote = "start:";
constexpr std::string_view weakStartVote = "weak-start:";

std::string startVoteOf(std::string_view line)
{
    const StartKey key = startKey(line);
    return std::string(key.weak ? weakStartVote : startVote) + key.text;
}

} // namespace

LineStatistics::LineStatistics(const NameRule& name, const std::vector<RecordField>& fields)
{
    layout_.name = name;
    layout_.fields = fields;
}

void LineStatistics::addLine(std::string_view line)
{
    if (const std::optional<RichRecord> record = richRecordOf(line, layout_)) {
        if (!inRecord_)
            voteHeader();
        noteRecord(record->description.empty() ? line.size()
                                               : static_cast<std::size_t>(record->description.data() - line.data()),
                   line);
        return;
    }
    const std::string_view text = trimBlanks(line);
    const int column = text.empty() ? 0 : static_cast<int>(text.data() - line.data()) + 1;
    const bool marked = !text.empty() && continuationMarks.find(text.front()) != std::string_view::npos;
    // Indented past the names, or marked: a record's own line at the names'
    // column is no continuation of the one before.
    if (inRecord_ && (column > std::max(layout_.name.column, 1) + 1 || marked)) {
        noteFollower(line);
        return;
    }
    inRecord_ = false;
    std::string& kept = recent_[recentNext_];
    kept.assign(line.substr(0, std::min(line.size(), recentLength)));
    recentNext_ = (recentNext_ + 1) % recentCount;
    recentSize_ = std::min(recentSize_ + 1, recentCount);
}

void LineStatistics::noteRecord(std::size_t descriptionAt, std::string_view line)
{
    ++records_;
    inRecord_ = true;
    recentSize_ = 0;
    if (descriptionAt >= line.size())
        return;
    descriptionColumns_.add(static_cast<int>(descriptionAt) + 1);
    const std::string_view description = line.substr(descriptionAt, 8);
    if (!commonStartSeen_) {
        commonStart_ = description;
        commonStartSeen_ = true;
    }
    const auto differ = std::ranges::mismatch(commonStart_, description);
    commonStart_.resize(static_cast<std::size_t>(differ.in1 - commonStart_.begin()));
}

void LineStatistics::noteFollower(std::string_view line)
{
    const std::string_view text = trimBlanks(line);
    const int column = static_cast<int>(text.data() - line.data()) + 1;
    ++followers_;
    recentSize_ = 0;
    const std::size_t mark = continuationMarks.find(text.front());
    if (mark != std::string_view::npos)
        marks_[mark].add(column);
    else
        indents_.add(column);
}

std::string_view LineStatistics::recentLine(std::size_t back) const
{
    return recent_[(recentNext_ + recentCount - 1 - back) % recentCount];
}

void LineStatistics::voteHeader()
{
    ++runs_;
    const std::size_t count = recentSize_;
    const auto nonBlankFrom = [&](std::ptrdiff_t from, std::ptrdiff_t step) -> std::optional<std::size_t> {
        for (std::ptrdiff_t at = from; at >= 0 && at < static_cast<std::ptrdiff_t>(count); at += step)
            if (!trimBlanks(recentLine(static_cast<std::size_t>(at))).empty())
                return static_cast<std::size_t>(at);
        return std::nullopt;
    };
    const auto isRule = [&](std::optional<std::size_t> at) { return at && ruleOf(recentLine(*at)) != 0; };
    // The nearest line of text before the records votes for the form it
    // stands in, or for its start; a line farther back only for a form of its
    // own (a box, a bracketed rule, two rules around it).
    bool nearest = true;
    for (std::size_t back = 0; back < count; ++back) {
        const std::string_view line = recentLine(back);
        const auto at = static_cast<std::ptrdiff_t>(back);
        if (isBracketed(line)) {
            headerVotes_.add(bracketedVote);
        } else if (isBarred(line) && !isCaption(line)) {
            if (back + 1 < count && isTopBorder(recentLine(back + 1)))
                headerVotes_.add(boxVote);
            else
                continue;
        } else if (!hasLetters(line) || isCaption(line) || ruleOf(line) != 0) {
            continue;
        } else if (back > 0 && ruleOf(recentLine(back - 1)) != 0 && back + 1 < count &&
                   ruleOf(recentLine(back + 1)) != 0) {
            headerVotes_.add(betweenRulesVote);
        } else if (isRule(nonBlankFrom(at - 1, -1)) && isRule(nonBlankFrom(at + 1, 1))) {
            // Rules around it with blank lines between: told by its start.
            if (startKey(line).weak || !typesFileCanHold(startKey(line).text))
                continue;
            headerVotes_.add(startVoteOf(line));
        } else if (!nearest) {
            continue;
        } else if (const char below = back > 0 ? ruleOf(recentLine(back - 1)) : 0; below != 0) {
            headerVotes_.add(std::string(followedByVote) + std::string(3, below));
        } else if (typesFileCanHold(startKey(line).text)) {
            headerVotes_.add(startVoteOf(line));
        }
        nearest = false;
    }
}

LineDecision LineStatistics::decide() const
{
    LineDecision decision = decideDescription();
    decideContinuation(decision);
    decideHeaders(decision);
    return decision;
}

LineDecision LineStatistics::decideDescription() const
{
    LineDecision decision;
    const int column = descriptionColumns_.mostCommon();
    const std::int64_t atColumn = column == 0 ? 0 : descriptionColumns_.at(column);
    const std::int64_t described = descriptionColumns_.total();
    const std::size_t lastMark = commonStart_.find_last_of(descriptionMarks);
    const bool fixed = static_cast<double>(atColumn) >= nearlyAll * static_cast<double>(described);
    if (fixed && lastMark != std::string::npos && described != 0) {
        const std::string_view mark = std::string_view(commonStart_).substr(0, lastMark + 1);
        decision.description.column = column + static_cast<int>(mark.size());
        decision.reasons.push_back("description from column " + number(decision.description.column) + ", after " +
                                   inQuotes(mark) + ": " + number(atColumn) + " of " + number(described) +
                                   " records with a description have it start there");
    } else {
        decision.reasons.push_back("description after the last field: " + number(described) + " of " +
                                   number(records_) + " records have one" +
                                   (column == 0 ? std::string()
                                                : ", " + number(atColumn) + " of them from column " + number(column)));
    }
    return decision;
}

void LineStatistics::decideContinuation(LineDecision& decision) const
{
    const double enough = mostLines * static_cast<double>(followers_);
    for (std::size_t mark = 0; mark < marks_.size(); ++mark) {
        const int column = marks_[mark].mostCommon();
        if (column != 0 && static_cast<double>(marks_[mark].at(column)) >= enough) {
            decision.continuation.prefix = Text(1, continuationMarks[mark]);
            decision.continuation.column = column;
            decision.reasons.push_back("continuation lines start with " + inQuotes(decision.continuation.prefix) +
                                       " at column " + number(column) + ": " + number(marks_[mark].at(column)) +
                                       " of " + number(followers_) + " indented or marked lines after records");
            return;
        }
    }
    if (followers_ != 0 && static_cast<double>(indents_.total()) >= enough) {
        const int column = indents_.columnPassing(2, 1 - nearlyAll);
        decision.continuation.indent = column - 1;
        decision.reasons.push_back("continuation lines indented by " + number(column - 1) + " blanks or more: " +
                                   number(indents_.total(column, ColumnCounts::lastColumn)) + " of " +
                                   number(followers_) + " indented or marked lines after records");
        return;
    }
    decision.reasons.push_back("no continuation lines: " + number(followers_) +
                               " indented or marked lines after records, of no one form");
}

void LineStatistics::decideHeaders(LineDecision& decision) const
{
    const std::vector<FrequentCounts::Entry> votes = headerVotes_.ranked();
    const auto reason = [&](std::string_view form, std::int64_t count) {
        decision.reasons.push_back("area headers " + std::string(form) + ": before " + number(count) + " of " +
                                   number(runs_) + " runs of records");
    };
    for (const FrequentCounts::Entry& vote : votes) {
        const std::string_view key = vote.text;
        if (key == boxVote) {
            decision.headers.push_back({HeaderForm::box, {}, HeaderRule{}.rules});
            reason("in a one-line box", vote.count);
        } else if (key == bracketedVote) {
            decision.headers.push_back({HeaderForm::bracketed, {}, HeaderRule{}.rules});
            reason("bracketed in a rule (=====[ Title ]=====)", vote.count);
        } else if (key == betweenRulesVote) {
            decision.headers.push_back({HeaderForm::betweenRules, {}, HeaderRule{}.rules});
            reason("between two rules", vote.count);
        } else if (key.starts_with(followedByVote)) {
            const Text rule(key.substr(followedByVote.size()));
            decision.headers.push_back({HeaderForm::followedBy, rule, HeaderRule{}.rules});
            reason("followed by a rule " + inQuotes(rule), vote.count);
        }
    }
    // A start is taken when it stands before two runs of records or more, a
    // twentieth of them at least, or as the one sign of headers there is; a
    // first word only as that.
    for (const std::string_view kind : {startVote, weakStartVote}) {
        for (const FrequentCounts::Entry& vote : votes) {
            const std::string_view key = vote.text;
            const bool often = vote.count >= 2 && vote.count * 20 >= runs_;
            if (!key.starts_with(kind) || (!decision.headers.empty() && (!often || kind == weakStartVote)))
                continue;
            const Text start(key.substr(kind.size()));
            decision.headers.push_back({HeaderForm::start, start, HeaderRule{}.rules});
            reason("starting with " + inQuotes(start), vote.count);
        }
    }
    if (decision.headers.empty())
        decision.reasons.push_back("no area headers: no line of one form stands before the " + number(runs_) +
                                   " runs of records");
}
