#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "services/text/text.h"

// What a type loses of a listing and what it lets through, measured over the
// lines as the dry run decides them: the dropped lines that look like what
// the type should have kept, and the records that cannot be what they seem.

// A group of lines alike, counted, with the first few shown.
struct MeasuredGroup {
    std::int64_t count = 0;
    std::vector<std::pair<std::int64_t, Text>> first; // line number and line

    bool operator==(const MeasuredGroup&) const = default;
};

struct ListingMeasure {
    // Dropped lines that look like file records: by the column of their
    // extension dot, and those whose name has no extension.
    std::map<std::int64_t, MeasuredGroup> recordLikeByDotColumn;
    MeasuredGroup recordLikeWithoutExtension;
    // Dropped lines right after a record, or after another such line, that
    // look like the continuation of its description: indented, or starting
    // with | or +.
    MeasuredGroup continuationsDropped;
    // Records whose name cannot be a file name (too long a part, a blank or a
    // character no name holds).
    MeasuredGroup badNames;
    // Dropped lines that look like area headers: a title between two rules,
    // inside a one-line box, in brackets on a rule, or followed by a path:
    // line.
    MeasuredGroup headerLike;

    bool operator==(const ListingMeasure&) const = default;
};

// What the measure is told of each line, in the listing's order.
enum class MeasuredKind { record, continuation, areaHeader, dropped };

// Fed the lines in order with their kinds; holds one line and what is known
// of the one before it, so that its memory does not grow with the listing.
class LossMeasure {
public:
    // Names longer than 8.3 are file names when the type allows them.
    LossMeasure(std::size_t shownPerGroup, bool longNames) : shownPerGroup_(shownPerGroup), longNames_(longNames) {}

    // The next line; for a record, the name the converted listing gives it.
    void take(std::int64_t number, std::string_view line, MeasuredKind kind, std::string_view name);
    // The listing has ended.
    void finish();

    const ListingMeasure& measure() const { return measure_; }

private:
    std::size_t shownPerGroup_;
    bool longNames_;
    ListingMeasure measure_;
    Text before_;
    Text held_;
    std::int64_t heldNumber_ = 0;
    MeasuredKind heldKind_ = MeasuredKind::dropped;
    bool holding_ = false;
    bool afterRecord_ = false; // the line before the held one: a record, or a kept or dropped continuation

    void add(MeasuredGroup& group, std::int64_t number, std::string_view line) const;
    void decideHeld(std::string_view next, bool hasNext);
};
