#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "services/text/text.h"

// The configuration file the types are read from, in the working directory.
inline constexpr std::string_view configurationName = "ZORLX.CFG";

// The file of richer types, looked up beside the configuration file; its
// types follow the configuration's, numbered on.
inline constexpr std::string_view typesFileName = "ZORLX.TOML";

struct RichLayout;

// The menu chooses a type by its one digit: only the types 1 to 9.
inline constexpr int highestChoosableType = 9;

// One listing layout from the configuration file.
struct ListingType {
    Text name;
    std::int16_t dotColumn = 0;         // column of a file record's extension dot
    std::int16_t nameColumn = 0;        // start of the 12-character name field
    std::int16_t descriptionColumn = 0; // start of the description
    std::int16_t markerLength = 0;      // 0: the layout has no area headers
    Text marker;
    // Set for a type of the types file: the passes follow its layout and not
    // the columns and marker above, which stay 0 and empty.
    std::shared_ptr<const RichLayout> layout = nullptr;
};

// The listing types of the last load, numbered from 1. The table grows with
// the file; places above typeCount may hold entries of an earlier load. The
// count is 32-bit so that no file can make it wrap.
struct TypeTable {
    std::vector<ListingType> entries; // entry n is entries[n - 1]
    std::int32_t typeCount = 0;

    ListingType& entry(int number) { return entries[static_cast<std::size_t>(number - 1)]; }
    const ListingType& entry(int number) const { return entries[static_cast<std::size_t>(number - 1)]; }
};
