#pragma once

#include <string_view>

#include "conversion/companion_name.h"
#include "conversion/conversion_counters.h"
#include "conversion/listing_type.h"
#include "services/files/text_file.h"
#include "services/flow/screen_call.h"

// The name field with every blank removed.
Text compactName(std::string_view field);

// A file record as the converted listing holds it: the compacted name field,
// one blank and the description without its leading blanks, built in the
// caller's buffer.
std::string_view reformattedRecord(std::string_view line, const ListingType& type, Text& recordLine);

// The reformatting pass and clean-up: read the intermediate file back, write
// the converted listing and delete the intermediate file.
void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files,
                     const CompanionNames& names, const ScreenCall& updateProgress);
