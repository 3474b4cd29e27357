#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/column_counts.h"
#include "conversion/frequent_counts.h"
#include "conversion/rich_layout.h"

// The name word and the fields after it, as the inference decides them, with
// a line of reasons for each choice.
struct NameDecision {
    NameRule name;
    std::vector<RecordField> fields;
    std::vector<std::string> reasons;
};

// The first pass of the inference: the lines whose first word can be a file
// name, where that word stands, and the words that follow it up to the first
// one that cannot be a field (the signature of the line's fields).
class NameStatistics {
public:
    void addLine(std::string_view line);
    NameDecision decide() const;

private:
    ColumnCounts nameColumns_;     // the first word a name with an extension
    ColumnCounts bareNameColumns_; // the first word a name without one, a field after it
    ColumnCounts longNameColumns_; // the first word a name longer than 8.3
    std::string longNameExample_;
    FrequentCounts signatures_;
};
