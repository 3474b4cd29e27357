#include "conversion/listing_conversion.h"

#include "conversion/reformat_pass.h"
#include "services/flow/error_code.h"

ConversionFiles openConversionFiles(TextFile& files, std::string_view listing)
{
    ConversionFiles opened;
    // In this order, so that each refusal is the one a user meets first.
    opened.pass.input = files.openForReading(listing);
    opened.names.converted = companionName(listing, "BBS");
    if (files.reachesOpenFile(opened.pass.input, opened.names.converted))
        raiseFailure(ErrorCode::fileAlreadyExists);
    opened.names.intermediate = companionName(listing, "TMP");
    opened.pass.output = files.openForWriting(opened.names.intermediate);
    return opened;
}

void runPasses(const ListingType& type, ConversionCounters& counters, TextFile& files, ConversionFiles& opened,
               std::string_view listing, ProgressHook progress)
{
    if (type.markerLength != 0)
        countAreas(type, counters, files, opened.pass, listing, progress);
    extractRecords(type, counters, files, opened.pass, progress);
    reformatListing(type, counters, files, opened.names, progress);
}
