#include "conversion/listing_conversion.h"

#include "conversion/reformat_beside.h"
#include "conversion/reformat_pass.h"
#include "services/flow/error_code.h"

CompanionNames companionsOf(TextFile& files, FileHandle input, std::string_view listing)
{
    CompanionNames names;
    names.converted = companionName(listing, "BBS");
    if (files.reachesOpenFile(input, names.converted))
        raiseFailure(ErrorCode::fileAlreadyExists);
    names.intermediate = companionName(listing, "TMP");
    return names;
}

ConversionFiles openConversionFiles(TextFile& files, std::string_view listing)
{
    ConversionFiles opened;
    // In this order, so that each refusal is the one a user meets first.
    opened.pass.input = files.openForReading(listing);
    opened.names = companionsOf(files, opened.pass.input, listing);
    opened.pass.output = files.openScratchFile(opened.names.intermediate);
    return opened;
}

void runPasses(const ListingType& type, ConversionCounters& counters, TextFile& files, ConversionFiles& opened,
               std::string_view listing, ProgressHook progress)
{
    if (type.markerLength != 0)
        countAreas(type, counters, files, opened.pass, listing, progress);
    ReformatBeside reformatting(type, files, opened);
    extractRecords(type, counters, files, opened.pass, progress);
    if (reformatting.running())
        reformatting.finish(counters, progress);
    else
        reformatListing(type, counters, files, opened.names, progress);
}
