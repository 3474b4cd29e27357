#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "conversion/listing_type.h"
#include "services/files/text_file.h"

// Told each entry's number and name as soon as the name is read, before the
// rest of the entry: a failure further on still finds the names so far shown.
using EntryNamed = std::function<void(std::int32_t number, std::string_view name)>;

// Read every entry of the open configuration file into the table and close
// the file.
void loadTypeTable(TextFile& files, FileHandle configuration, TypeTable& table, const EntryNamed& entryNamed);
