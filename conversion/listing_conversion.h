#pragma once

#include <string_view>

#include "conversion/companion_name.h"
#include "conversion/conversion_counters.h"
#include "conversion/listing_passes.h"
#include "conversion/listing_type.h"
#include "conversion/reformat_pass.h"
#include "services/files/text_file.h"

// The files of one conversion: the listing open as the pass input, the
// intermediate file created as the pass output, and the companions' names.
struct ConversionFiles {
    PassFiles pass;
    CompanionNames names;
};

// The companions' names of the listing open as `input`. A listing that the
// converted listing's name reaches (its own extension is BBS, or that name is
// another name or a link for it) is refused with fileAlreadyExists: the
// converted listing must never replace it; one that the intermediate file's
// name reaches, with fileAlreadyOpen.
CompanionNames companionsOf(TextFile& files, FileHandle input, std::string_view listing);

// Open the listing and create the intermediate file beside it; a listing
// the converted listing would replace is refused before anything is created.
// The listing is held unchanged until runPasses completes: a pass that finds
// it changed fails with permissionDenied.
ConversionFiles openConversionFiles(TextFile& files, std::string_view listing);

// The passes of one conversion: the area count (for a type with a marker),
// the extraction and the reformatting, telling progress of every line before
// it is read: a paced display, or any callable to run before every line.
// beforePlacing, if any, may keep the converted listing from its place.
void runPasses(const ListingType& type, ConversionCounters& counters, TextFile& files, ConversionFiles& opened,
               std::string_view listing, ProgressHook progress, const BeforePlacing& beforePlacing = {});
