#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "conversion/listing_type.h"
#include "services/files/text_file.h"

// Whether the line holds the type's marker, compared over markerLength
// characters from any position.
bool containsMarker(std::string_view line, const ListingType& type);

// containsMarker for the lines of one reader in the order they are read, with
// one search of the read buffer from a line's start instead of one search in
// each line: the place found answers for every line up to it, within the
// fill of the buffer it was found in. A marker compared at the line's end
// only, or never, is tested line by line.
class MarkerScanner {
public:
    explicit MarkerScanner(const ListingType& type);

    // Whether line, the one last read, holds the marker; ahead is what the
    // reader gives as the buffer ahead of it.
    bool holds(std::string_view line, TextFile::BufferAhead ahead)
    {
        const std::size_t left = ahead.bytes.size(); // from the line's start to the fill's end
        if (ahead.fill != fill_ || left < foundLeft_)
            return holdsSearching(line, ahead);
        // The first place from the line's start on lies in the line when any
        // place does.
        return left - line.size() <= foundEndLeft_;
    }

private:
    static constexpr std::uint64_t noFill = std::numeric_limits<std::uint64_t>::max();

    bool holdsSearching(std::string_view line, TextFile::BufferAhead ahead);

    const ListingType& type_;
    const bool searchesBuffer_;
    // The fill last searched and the first place of the marker there from the
    // searched line's start on, as the bytes from its start and from its end
    // to the fill's end; both 0 when there is no such place, which no line
    // reaches, since a CR follows every line in the buffer.
    std::uint64_t fill_ = noFill;
    std::size_t foundLeft_ = 0;
    std::size_t foundEndLeft_ = 0;
};
