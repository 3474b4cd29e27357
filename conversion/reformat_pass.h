#pragma once

#include "conversion/companion_name.h"
#include "conversion/conversion_counters.h"
#include "conversion/listing_type.h"
#include "conversion/progress_hook.h"
#include "services/files/text_file.h"

// The reformatting pass and clean-up: read the intermediate file back, write
// the converted listing and delete the intermediate file.
void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files,
                     const CompanionNames& names, ProgressHook progress);
