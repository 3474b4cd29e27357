#pragma once

#include <string_view>

#include "conversion/companion_name.h"
#include "conversion/conversion_counters.h"
#include "conversion/listing_type.h"
#include "services/files/text_file.h"
#include "conversion/progress_hook.h"

// The name field with every blank removed.
Text compactName(std::string_view field);

// The same, written into room for at least the field's length.
std::string_view compactNameInto(std::string_view field, char* room);

// The reformatting pass and clean-up: read the intermediate file back, write
// the converted listing and delete the intermediate file.
void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files,
                     const CompanionNames& names, ProgressHook progress);
