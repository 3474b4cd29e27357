#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "conversion/listing_type.h"
#include "services/files/text_file.h"

// Told each entry's number and name as soon as the name is read, before the
// rest of the entry: a failure further on still finds the names so far shown.
using EntryNamed = std::function<void(std::int32_t number, std::string_view name)>;

// Where a load has got to: the number of the configuration line it last read,
// or of the number field it is converting. A failed load leaves it at the line
// the failure concerns.
struct ConfigurationPlace {
    std::int32_t line = 0;
};

// The number fields of an entry, in the order they stand in the file after
// its name; the marker follows them.
inline constexpr std::array numberFields = {
    &ListingType::dotColumn,
    &ListingType::nameColumn,
    &ListingType::descriptionColumn,
    &ListingType::markerLength,
};
inline constexpr std::size_t fieldsPerEntry = numberFields.size() + 2;

// Whether a configuration line is a comment, skipped wherever it stands.
bool isCommentLine(std::string_view line);

// The value of a number field. Fails with overflow or typeMismatch.
std::int16_t numberFieldValue(std::string_view field);

// Read every entry of the open configuration file into the table and close
// the file.
void loadTypeTable(TextFile& files, FileHandle configuration, TypeTable& table, const EntryNamed& entryNamed,
                   ConfigurationPlace& place);
