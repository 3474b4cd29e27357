#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "conversion/rich_layout.h"
#include "conversion/rich_record.h"
#include "services/text/text.h"

// What a richer type makes of a listing line.
enum class RichLineKind { record, continuation, areaHeader, dropped };

// A line with its kind decided. For a continuation, `kept` is its text; for
// the others, the line. Views into the classifier's hold, valid until the
// next line is taken.
struct RichLine {
    std::int64_t number = 0; // from 1, in the listing
    RichLineKind kind = RichLineKind::dropped;
    std::string_view text;
    std::string_view kept;
    RichRecord record; // for a record
};

// Line tests the kinds are made of, each on one line.
bool isRuleOf(std::string_view line, std::string_view rules);
bool isBoxTop(std::string_view line);
bool isBoxBottom(std::string_view line);
// The title inside the bars of a box line; empty when the line is none.
std::string_view boxTitle(std::string_view line);
// The title in brackets on a rule line; empty when the line is none.
std::string_view bracketedTitle(std::string_view line, std::string_view rules);
// Whether the layout never keeps the line (it starts with an ignored start).
bool isIgnoredLine(const IndentedLine& line, const RichLayout& layout);
// Whether the line holds the marker of a header rule told by its marker.
bool holdsHeaderMarker(std::string_view line, const RichLayout& layout);
// Whether the line has the continuation rule's form, whatever comes before
// it; `text` is then what it carries on.
bool hasContinuationForm(const IndentedLine& line, const ContinuationRule& rule, std::string_view& text);

// What the rules need to know of one line, a pure function of the line and
// the layout: found ahead of the rules where a thread has time for it, else
// as the line is taken. Places are offsets into the line, which is at most
// 32,767 bytes.
struct LineFacts {
    enum Flag : std::uint8_t {
        ignored = 1,
        continuationForm = 2, // and `kept` is its text
        record = 4,           // and `name`, `description` are its parts
        bracketed = 8,        // a title in brackets on a rule line
        marked = 16,          // holds a header rule's marker
        blank = 32,           // blanks only, or nothing
    };
    struct Part {
        std::uint16_t at = 0;
        std::uint16_t size = 0;
    };
    std::uint16_t lineSize = 0; // tells the facts are those of the line they are matched with
    std::uint8_t flags = 0;
    Part kept;
    Part name;
    Part description;

    bool has(Flag flag) const { return (flags & flag) != 0; }
};

// The facts of a line. With `afterRecord` known (the line before it is a
// record or a continuation of one), only those the rules look at then; with
// it unknown, all of them.
LineFacts lineFactsOf(std::string_view text, const RichLayout& layout, std::optional<bool> afterRecord);

// Decides the kind of each line of a listing under a richer type, in order.
// Some kinds depend on the lines around: a title between two rules or in a
// box needs the line before and after, a continuation the record before it.
// A line that may be such a title is held until the next line is taken (a
// copy of it, and what is known of the line before it); every other line is
// decided as it is taken. Memory stays that of one line.
class RichLineRules {
public:
    explicit RichLineRules(const RichLayout& layout);

    // Take the next line of the listing; `decided` gets the lines now decided,
    // in order: the one held, if any, and this one unless it is held.
    // `ahead`, when given, holds the line's facts, found beforehand.
    template <typename Decided>
    void take(std::string_view line, Decided&& decided, const LineFacts* ahead = nullptr)
    {
        ++number_;
        if (holding_) {
            holding_ = false;
            decided(decideHeld(line, true));
        }
        RichLine now{number_, RichLineKind::dropped, line, line, {}};
        if (decideNow(now, ahead))
            decided(now);
        else
            hold(line);
        noteBefore(line, now.kind);
    }

    // The listing has ended: `decided` gets the line held, if any.
    template <typename Decided>
    void finish(Decided&& decided)
    {
        if (holding_)
            decided(decideHeld({}, false));
        holding_ = false;
    }

private:
    const RichLayout& layout_;
    const bool titlesByNeighbours_; // a header rule looks at the line after a title
    const bool rulesBefore_;        // a header rule looks at the line before a title
    Text held_;
    bool heldMarked_ = false; // the held line holds a header rule's marker
    std::int64_t heldNumber_ = 0;
    bool holding_ = false;
    std::int64_t number_ = 0;
    bool afterRecord_ = false;   // the line before is a record or a continuation of one
    bool takenByHeader_ = false; // the line taken next marked the header before it
    // The line before the one taken next, and the one before the held line.
    std::uint64_t rulesOfBefore_ = 0; // bit i: a rule line of header rule i
    bool boxTopBefore_ = false;
    std::uint64_t rulesBeforeHeld_ = 0;
    bool boxTopBeforeHeld_ = false;

    // Decide the line without the line after it; false when that is needed.
    bool decideNow(RichLine& line, const LineFacts* ahead);
    void hold(std::string_view line);
    RichLine decideHeld(std::string_view next, bool hasNext);
    void noteBefore(std::string_view line, RichLineKind kind);
    // The header rule whose form the held line and its neighbours have, if any.
    const HeaderRule* structuralHeader(std::string_view next, bool hasNext) const;
};
