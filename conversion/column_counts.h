#pragma once

#include <array>
#include <cstdint>

// How many times each column from 1 to 254 was counted; a later column is
// counted as 255 and is never the one chosen.
class ColumnCounts {
public:
    static constexpr int lastColumn = 255;

    void add(int column) { ++counts_[static_cast<std::size_t>(column < lastColumn ? column : lastColumn)]; }

    std::int64_t at(int column) const { return counts_[static_cast<std::size_t>(column)]; }
    std::int64_t total() const { return total(1, lastColumn); }

    // The counts of the columns from `first` to `last`.
    std::int64_t total(int first, int last) const
    {
        std::int64_t sum = 0;
        for (int column = first; column <= last; ++column)
            sum += at(column);
        return sum;
    }

    // The column counted most often, the lowest of a tie; 0 when none was.
    int mostCommon() const
    {
        int best = 0;
        for (int column = 1; column < lastColumn; ++column)
            if (at(column) > (best == 0 ? 0 : at(best)))
                best = column;
        return best;
    }

    // The column from `first` on where the counts from `first` on, added up
    // from there, pass `share` of them all: the lowest column but for the
    // few below it; 0 when none was counted.
    int columnPassing(int first, double share) const
    {
        const std::int64_t all = total(first, lastColumn);
        std::int64_t below = 0;
        for (int column = first; column < lastColumn; ++column) {
            if (at(column) != 0 && static_cast<double>(below + at(column)) > share * static_cast<double>(all))
                return column;
            below += at(column);
        }
        return 0;
    }

private:
    std::array<std::int64_t, lastColumn + 1> counts_{};
};
