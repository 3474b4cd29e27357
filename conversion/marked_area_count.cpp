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

// A line without a marker is no header; the kind it leaves behind is what a
// continuation after it needs: none for an ignored line, a record's for a
// record, the kind before it for a continuation (of the record before), and
// for a line of a continuation's form that follows no record, a record's
// when it is one. Only a line of no continuation's form may wait to be
// decided: what follows it, up to a marked line or one of a continuation's
// form, never asks.
bool MarkedAreaCount::take(std::string_view line, TextFile::BufferAhead ahead)
{
    std::string_view text;
    const bool marked = isMarked(line, ahead);
    const bool continuationForm = hasContinuationForm(line, layout_.continuation, text);
    if (!marked && !continuationForm) {
        after_ = After::decidedBy;
        deciding_ = line;
        return false;
    }
    if (isIgnoredLine(line, layout_)) {
        after_ = After::other;
        return false;
    }
    const bool recordOrContinuation = (continuationForm && afterRecord()) || isRecord(line);
    after_ = recordOrContinuation ? After::record : After::other;
    return marked && !recordOrContinuation;
}

bool MarkedAreaCount::isMarked(std::string_view line, TextFile::BufferAhead ahead)
{
    return holdsHeaderMarker(line, testedInLine_) ||
           std::ranges::any_of(scanners_, [&](MarkerScanner& scanner) { return scanner.holds(line, ahead); });
}

void MarkedAreaCount::settle()
{
    afterRecord();
}

bool MarkedAreaCount::afterRecord()
{
    if (after_ == After::decidedBy)
        after_ = !isIgnoredLine(deciding_, layout_) && isRecord(deciding_) ? After::record : After::other;
    return after_ == After::record;
}

bool MarkedAreaCount::isRecord(std::string_view line) const
{
    return richRecordOf(line, layout_).has_value();
}
