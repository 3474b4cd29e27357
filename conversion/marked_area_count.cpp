#include "conversion/marked_area_count.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "conversion/rich_lines.h"
#include "conversion/rich_record.h"

bool MarkedAreaCount::fits(const RichLayout& layout)
{
    return std::ranges::all_of(layout.headers, [](const HeaderRule& rule) {
        return rule.form == HeaderForm::start || rule.form == HeaderForm::anywhere;
    });
}

MarkedAreaCount::MarkedAreaCount(const RichLayout& layout) : layout_(layout)
{
    for (const HeaderRule& rule : layout.headers) {
        const bool searchable = rule.form == HeaderForm::anywhere && !rule.text.empty() &&
                                rule.text.size() <= static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());
        if (searchable) {
            ListingType& marker = searched_.emplace_back();
            marker.markerLength = static_cast<std::int16_t>(rule.text.size());
            marker.marker = rule.text;
        } else {
            testedInLine_.headers.push_back(rule);
        }
    }
    scanners_.reserve(searched_.size());
    for (const ListingType& marker : searched_)
        scanners_.emplace_back(marker);
}

// A marked line is no header when ignored, a record, or a continuation: of
// a continuation's form after a record or a continuation of one.
bool MarkedAreaCount::takeMarked(std::string_view text)
{
    const bool afterRecordBefore = afterRecord();
    unmarked_.clear();
    const IndentedLine line(text);
    if (isIgnoredLine(line, layout_)) {
        afterRecordBefore_ = false;
        return false;
    }
    std::string_view carried;
    const bool continuationForm = hasContinuationForm(line, layout_.continuation, carried);
    afterRecordBefore_ = (continuationForm && afterRecordBefore) || isRecord(line);
    return !afterRecordBefore_;
}

void MarkedAreaCount::settle()
{
    afterRecordBefore_ = afterRecord();
    unmarked_.clear();
}

// The kind a line leaves behind is what a continuation after it needs: none
// for an ignored line, a record's for a record, and for any other line of a
// continuation's form (then a continuation when it follows a record or a
// continuation of one) the kind before it. So the lines are looked at back
// from the last, up to the first that tells it by itself.
bool MarkedAreaCount::afterRecord() const
{
    for (auto text = unmarked_.rbegin(); text != unmarked_.rend(); ++text) {
        const IndentedLine line(*text);
        std::string_view carried;
        if (isIgnoredLine(line, layout_))
            return false;
        if (isRecord(line))
            return true;
        if (!hasContinuationForm(line, layout_.continuation, carried))
            return false;
    }
    return afterRecordBefore_;
}

bool MarkedAreaCount::isRecord(const IndentedLine& line) const
{
    return richRecordOf(line, layout_).has_value();
}
