#pragma once

#include <cstdint>
#include <cstdio>

// Realistic board listings of any size for the benchmarks, in the two sample
// layouts of examples/ZORLX.CFG. About three quarters of the lines are file
// records; the standard layout has a few percent area headers holding
// "File Area"; the rest is what a converter drops: blank lines, page headers,
// column captions, separator lines, wrapped description lines indented to the
// description column, area totals. The records layout is the heaviest case
// for the reformatting: the standard one with nothing but area headers and
// file records. Every line ends in CR LF.
enum class ListingLayout {
    standard, // " NAME    .EXT  SIZE    MM-DD-YY  Description": dot at column 10,
              // name field from column 2, description from column 34
    plain,    // "NAME    .EXT Description": dot at column 9, name field from
              // column 1, description from column 14, no file areas
    records,  // the standard layout without a line to drop
};

// Write a listing of exactly `bytes` bytes (2 or more) to out. The same
// layout, size and seed give the same bytes on every platform. Returns false
// when a write fails.
bool writeListing(std::FILE* out, ListingLayout layout, std::uint64_t bytes, std::uint64_t seed);
