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
// Whether the layout never keeps the line (it starts with an ignored start).
bool isIgnoredLine(const IndentedLine& line, const RichLayout& layout);
// Whether the line holds the marker of a header rule told by its marker.
bool holdsHeaderMarker(std::string_view line, const RichLayout& layout);
// Whether the line has the continuation rule's form, whatever comes before
// it; `text` is then what it carries on.
bool hasContinuationForm(const IndentedLine& line, const ContinuationRule& rule, std::string_view& text);

// Decides the kind of each line of a listing under a richer type, in order.
// Some kinds depend on the lines around: a title between two rules or in a
// box needs the line before and after, a continuation the record before it.
// A line that may be such a title is held until the next line is taken (a
// copy of it, and what is known of the line before it); every other line is
// decided as it is taken. Memory stays that of one line.
//
// What the rules know of the lines taken so far is their state: rules given
// another's state, and then the same lines, decide them the same. So a
// listing can be decided in parts, each from the state the part before ends
// in.
class RichLineRules {
public:
    explicit RichLineRules(const RichLayout& layout);

    // Take the next line of the listing; `decided` gets the lines now decided,
    // in order: the one held, if any, and this one unless it is held.
    template <typename Decided>
    void take(std::string_view line, Decided&& decided)
    {
        ++number_;
        if (state_.holding) {
            state_.holding = false;
            decided(decideHeld(line, true));
        }
        RichLine now{number_, RichLineKind::dropped, line, line, {}};
        if (decideNow(now))
            decided(now);
        else
            hold(line);
        noteBefore(line, now.kind);
    }

    // The listing has ended: `decided` gets the line held, if any.
    template <typename Decided>
    void finish(Decided&& decided)
    {
        if (state_.holding)
            decided(decideHeld({}, false));
        state_.holding = false;
    }

    // What the lines taken so far tell the lines to come, the line numbers
    // apart.
    struct State {
        bool holding = false;
        // While holding: the line held and the line before it.
        Text held;
        std::uint64_t rulesBeforeHeld = 0;
        bool boxTopBeforeHeld = false;
        bool afterRecord = false;   // the line before is a record or a continuation of one
        bool takenByHeader = false; // the line taken next marked the header before it
        // The line before the one taken next.
        std::uint64_t rulesOfBefore = 0; // bit i: a rule line of header rule i
        bool boxTopBefore = false;

        // Alike for every line to come: what a line held was is left out
        // once it is decided.
        friend bool operator==(const State& a, const State& b)
        {
            const bool sameHeld = a.holding == b.holding &&
                                  (!a.holding || (a.held == b.held && a.rulesBeforeHeld == b.rulesBeforeHeld &&
                                                  a.boxTopBeforeHeld == b.boxTopBeforeHeld));
            return sameHeld && a.afterRecord == b.afterRecord && a.takenByHeader == b.takenByHeader &&
                   a.rulesOfBefore == b.rulesOfBefore && a.boxTopBefore == b.boxTopBefore;
        }
    };
    const State& state() const { return state_; }
    // Go on from the state given; the lines are numbered on from this
    // object's own.
    void resume(const State& state) { state_ = state; }

private:
    const RichLayout& layout_;
    const bool titlesByNeighbours_; // a header rule looks at the line after a title
    const bool rulesBefore_;        // a header rule looks at the line before a title
    State state_;
    std::int64_t number_ = 0;
    std::int64_t heldNumber_ = 0;

    // Decide the line without the line after it; false when that is needed.
    bool decideNow(RichLine& line);
    void hold(std::string_view line);
    RichLine decideHeld(std::string_view next, bool hasNext);
    void noteBefore(std::string_view line, RichLineKind kind)
    {
        state_.afterRecord = kind == RichLineKind::record || kind == RichLineKind::continuation;
        if (rulesBefore_)
            noteRulesBefore(line);
    }
    void noteRulesBefore(std::string_view line);
    // The header rule whose form the held line and its neighbours have, if any.
    const HeaderRule* structuralHeader(std::string_view next, bool hasNext) const;
};
