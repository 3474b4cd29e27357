#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The texts seen most often among many, counted in bounded memory (the
// frequent-items count of Misra and Gries): a text seen in more than
// 1/(capacity + 1) of the adds is always among the entries, its count at
// most that many adds too low. Deterministic: the same adds give the same
// entries in the same order.
class FrequentCounts {
public:
    struct Entry {
        std::string text;
        std::int64_t count = 0;
    };

    explicit FrequentCounts(std::size_t capacity = 16) : capacity_(capacity) {}

    void add(std::string_view text)
    {
        ++adds_;
        auto found = std::ranges::find(entries_, text, &Entry::text);
        if (found != entries_.end()) {
            ++found->count;
            return;
        }
        if (entries_.size() < capacity_) {
            entries_.push_back({std::string(text), 1});
            return;
        }
        for (Entry& entry : entries_)
            --entry.count;
        std::erase_if(entries_, [](const Entry& entry) { return entry.count == 0; });
    }

    // The entries, the most often counted first (ties: the first seen).
    std::vector<Entry> ranked() const
    {
        std::vector<Entry> ranked = entries_;
        std::ranges::stable_sort(ranked, std::ranges::greater{}, &Entry::count);
        return ranked;
    }

    std::int64_t adds() const { return adds_; }

private:
    std::size_t capacity_;
    std::vector<Entry> entries_;
    std::int64_t adds_ = 0;
};
