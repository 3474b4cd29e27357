#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/column_counts.h"
#include "conversion/frequent_counts.h"
#include "conversion/rich_layout.h"

// Where the description starts, what continuation lines look like and how
// area headers are told, as the inference decides them, with a line of
// reasons for each choice.
struct LineDecision {
    DescriptionRule description;
    ContinuationRule continuation;
    std::vector<HeaderRule> headers;
    std::vector<std::string> reasons;
};

// The second pass of the inference, with the name and the fields decided:
// where the records' descriptions start, the lines that follow records, and
// the lines that stand before each run of records.
class LineStatistics {
public:
    LineStatistics(const NameRule& name, const std::vector<RecordField>& fields);

    void addLine(std::string_view line);
    LineDecision decide() const;

private:
    // The lines since the last record or line after one, the latest last.
    static constexpr std::size_t recentCount = 16;
    static constexpr std::size_t recentLength = 200;

    RichLayout layout_; // the name and the fields
    std::int64_t records_ = 0;
    ColumnCounts descriptionColumns_;
    std::string commonStart_; // what every description starts with, of those seen
    bool commonStartSeen_ = false;

    bool inRecord_ = false;       // the lines so far are a record and the lines after it
    std::int64_t followers_ = 0;  // indented or marked lines right after a record or another such
    ColumnCounts indents_;        // the columns such lines start at
    std::array<ColumnCounts, 3> marks_; // the columns of those starting with | : +

    std::array<std::string, recentCount> recent_;
    std::size_t recentSize_ = 0;
    std::size_t recentNext_ = 0;
    std::int64_t runs_ = 0;
    FrequentCounts headerVotes_{32};

    void noteRecord(std::size_t descriptionAt, std::string_view line);
    void noteFollower(std::string_view line);
    void voteHeader();
    std::string_view recentLine(std::size_t back) const; // 0: the latest
    LineDecision decideDescription() const;
    void decideContinuation(LineDecision& decision) const;
    void decideHeaders(LineDecision& decision) const;
};
