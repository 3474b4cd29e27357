#pragma once

#include <string_view>

#include "conversion/conversion_counters.h"
#include "conversion/listing_type.h"
#include "conversion/progress_hook.h"
#include "cycle/cycle_state.h"
#include "services/text_file.h"

// The name field with every blank removed.
Text compactName(std::string_view field);

// The reformatting pass and clean-up: read the intermediate file (named by
// companionName) back, write the converted listing, delete the intermediate
// file and leave companionName naming the converted listing.
void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files, CycleState& state,
                     const ScreenCall& updateProgress);
