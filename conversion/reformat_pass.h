#pragma once

#include <functional>

#include "conversion/companion_name.h"
#include "conversion/conversion_counters.h"
#include "conversion/listing_type.h"
#include "conversion/progress_hook.h"
#include "services/files/text_file.h"

// Called once the converted listing is written, before it takes the place of
// a file of its name: it may raise to keep that file as it was, and the new
// one then goes with the other unfinished files.
using BeforePlacing = std::function<void(const ConversionCounters&)>;

// The two files of the reformatting pass: the intermediate file read back and
// the converted listing.
struct ReformatFiles {
    FileHandle input;
    FileHandle output;
};

// The reformatting pass's lines: every line of input, in its converted form
// to output, as the type's rules convert it.
void convertIntermediateLines(const ListingType& type, ConversionCounters& counters, TextFile::Reader input,
                              TextFile::Writer output, ProgressHook progress);

// The reformatting pass's end: close both files (the converted listing takes
// its place once beforePlacing lets it) and delete the intermediate file.
void closeReformatFiles(TextFile& files, const ReformatFiles& opened, const CompanionNames& names,
                        const ConversionCounters& counters, const BeforePlacing& beforePlacing);

// The reformatting pass and clean-up: read the intermediate file back, write
// the converted listing and delete the intermediate file.
void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files,
                     const CompanionNames& names, ProgressHook progress, const BeforePlacing& beforePlacing = {});
