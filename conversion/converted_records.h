#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "services/files/text_file.h"

// The file records of the converted listing of the name: its lines but the
// area blocks' three each, as recordsWritten counts them; nothing when there
// is no such file or it cannot be read, and so nothing to compare a new
// result with.
std::optional<std::int64_t> recordsInConvertedListing(TextFile& files, std::string_view name);

// How many times the records of the converted listing it replaces a new one
// may fall short of: a night's uploads and deletions change a listing by a
// few records, while a type that misses the dot column keeps next to none.
inline constexpr std::int64_t fewerRecordsFactor = 5;

// Whether a result of `now` file records holds far fewer than the `before`
// of the converted listing it would replace.
inline bool farFewerRecords(std::int64_t now, std::int64_t before)
{
    return now * fewerRecordsFactor < before;
}
