#pragma once

#include <array>
#include <string_view>

#include "conversion/companion_name.h"
#include "conversion/conversion_counters.h"
#include "conversion/listing_type.h"
#include "conversion/progress_hook.h"
#include "services/files/text_file.h"

// A file record as the converted listing holds it: the compacted name field,
// built in the caller's room, then one blank and the description without its
// leading blanks. The name field is taken first, so a bad name column fails
// before a bad description column.
struct ReformattedRecord {
    static constexpr int nameFieldLength = 12;
    // Room for a compacted name field: a whole field is compacted eight bytes
    // at a time, the second eight at most eight bytes in.
    static constexpr std::size_t nameRoomSize = 16;
    using NameRoom = std::array<char, nameRoomSize>;

    std::string_view name;
    std::string_view description;
};

// The name field (at most nameFieldLength bytes) with every blank removed.
Text compactName(std::string_view field);

// The same, written into room for nameRoomSize bytes.
std::string_view compactNameInto(std::string_view field, char* room);

ReformattedRecord reformatRecord(std::string_view line, const ListingType& type, char* nameRoom);

// The record's line joined in the caller's buffer.
std::string_view reformattedRecord(std::string_view line, const ListingType& type, Text& recordLine);

// The two files of the reformatting pass: the intermediate file read back and
// the converted listing.
struct ReformatFiles {
    FileHandle input;
    FileHandle output;
};

// The reformatting pass's lines: every line of input, in its converted form
// to output.
void convertIntermediateLines(const ListingType& type, ConversionCounters& counters, TextFile::Reader input,
                              TextFile::Writer output, ProgressHook progress);

// The reformatting pass's end: close both files (the converted listing takes
// its place) and delete the intermediate file.
void closeReformatFiles(TextFile& files, const ReformatFiles& opened, const CompanionNames& names);

// The reformatting pass and clean-up: read the intermediate file back, write
// the converted listing and delete the intermediate file.
void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files,
                     const CompanionNames& names, ProgressHook progress);
