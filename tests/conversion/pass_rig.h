#pragma once

#include <string>
#include <vector>

#include "conversion/companion_name.h"
#include "conversion/listing_passes.h"
#include "conversion/reformat_pass.h"
#include "support/every_few_lines.h"
#include "support/temp_dir.h"

// The layout the pass tests use: an 8.3 name padded to 12 columns with the
// dot at column 9, one blank, the description from column 14; area headers
// hold "File area".
inline ListingType standardType()
{
    ListingType type;
    type.name = "Standard";
    type.dotColumn = 9;
    type.nameColumn = 1;
    type.descriptionColumn = 14;
    type.markerLength = 9;
    type.marker = "File area";
    return type;
}

inline ListingType typeWithoutAreas()
{
    ListingType type = standardType();
    type.markerLength = 0;
    type.marker = "";
    return type;
}

// A listing FILES.LST in a fresh directory, with its companions FILES.TMP and
// FILES.BBS beside it, and a progress hook that records the counters at each
// of its calls.
struct PassRig {
    TempDir dir;
    TextFile files;
    ConversionCounters counters;
    const Text listingName = "FILES.LST";
    const CompanionNames names{"FILES.TMP", "FILES.BBS"};
    EveryFewLines updateProgress{1, counters};
    std::vector<ConversionCounters>& progressSeen = updateProgress.seen;

    PassRig() = default;
    PassRig(const PassRig&) = delete;

    // As the main cycle does before the menu: open the listing as the pass
    // input and create the intermediate file as the pass output.
    PassFiles openListing(const std::string& listing)
    {
        dir.write("FILES.LST", listing);
        PassFiles pass;
        pass.input = files.openForReading(listingName);
        pass.output = files.openForWriting(names.intermediate);
        return pass;
    }

    // The area count (for a type with a marker) and the extraction pass.
    void countAndExtract(const ListingType& type, const std::string& listing)
    {
        PassFiles pass = openListing(listing);
        if (type.markerLength != 0)
            countAreas(type, counters, files, pass, listingName, updateProgress);
        extractRecords(type, counters, files, pass, updateProgress);
    }

    // The reformatting pass over an intermediate file written by the test.
    void reformat(const ListingType& type, const std::string& intermediate)
    {
        dir.write("FILES.TMP", intermediate);
        reformatListing(type, counters, files, names, updateProgress);
    }

    std::vector<std::int64_t> recordsReadSeen() const
    {
        std::vector<std::int64_t> seen;
        for (const ConversionCounters& at : progressSeen)
            seen.push_back(at.recordsRead);
        return seen;
    }
};
