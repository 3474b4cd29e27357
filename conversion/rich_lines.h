#pragma once

#include <cstdint>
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

// Decides the kind of each line of a listing under a richer type, in order.
// Some kinds depend on the lines around: a title between two rules or in a
// box needs the line before and after, a continuation the record before it.
// So each line is decided once the next has been taken; one line is held,
// and what is known of the one before it. Memory stays that of one line.
class RichLineRules {
public:
    explicit RichLineRules(const RichLayout& layout) : layout_(layout) {}

    // Take the next line of the listing; `decided` gets the line before it.
    template <typename Decided>
    void take(std::string_view line, Decided&& decided)
    {
        if (holding_)
            decided(decideHeld(line, true));
        hold(line);
    }

    // The listing has ended: `decided` gets the last line, if any.
    template <typename Decided>
    void finish(Decided&& decided)
    {
        if (holding_)
            decided(decideHeld({}, false));
        holding_ = false;
    }

private:
    const RichLayout& layout_;
    Text before_; // the line before the held one
    Text held_;
    bool holding_ = false;
    std::int64_t number_ = 0;
    bool afterRecord_ = false;   // the line before is a record or a continuation of one
    bool takenByHeader_ = false; // the held line is the one that marked the header before it

    void hold(std::string_view line);
    RichLine decideHeld(std::string_view next, bool hasNext);
    RichLineKind kindOfHeld(std::string_view next, bool hasNext, RichLine& decided);
    bool isIgnored(std::string_view line) const;
    // The header rule whose form the line and its neighbours have, if any.
    const HeaderRule* structuralHeader(std::string_view next, bool hasNext) const;
    bool isMarkedHeader(std::string_view line) const;
    bool isContinuation(std::string_view line, std::string_view& text) const;
};
