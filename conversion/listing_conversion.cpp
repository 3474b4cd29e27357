#include "conversion/listing_conversion.h"

#include "conversion/reformat_beside.h"
#include "conversion/rich_passes.h"
#include "services/flow/error_code.h"
#include "services/text/text_rules.h"

CompanionNames companionsOf(TextFile& files, FileHandle input, std::string_view listing)
{
    CompanionNames names;
    names.converted = companionName(listing, "BBS");
    if (files.reachesOpenFile(input, names.converted)) {
        const bool ownName = upperCase(names.converted) == upperCase(listing);
        raiseFailure(ErrorCode::fileAlreadyExists,
                     ownName ? FailureReason::listingIsConverted : FailureReason::convertedNameIsLink,
                     std::string(listing), names.converted);
    }
    names.intermediate = companionName(listing, "TMP");
    // Creating the intermediate file would fail as open already; said here
    // for what it is.
    if (files.reachesOpenFile(input, names.intermediate))
        raiseFailure(ErrorCode::fileAlreadyOpen, FailureReason::listingIsIntermediate, std::string(listing),
                     names.intermediate);
    return names;
}

ConversionFiles openConversionFiles(TextFile& files, std::string_view listing)
{
    ConversionFiles opened;
    // In this order, so that each refusal is the one a user meets first.
    opened.pass.input = files.openForReading(listing);
    // Read unchanged through every pass: a listing the board rewrites as it
    // is read would make a spliced or cut converted listing.
    files.holdUnchanged(opened.pass.input);
    opened.names = companionsOf(files, opened.pass.input, listing);
    opened.pass.output = files.openScratchFile(opened.names.intermediate);
    return opened;
}

void runPasses(const ListingType& type, ConversionCounters& counters, TextFile& files, ConversionFiles& opened,
               std::string_view listing, ProgressHook progress, const BeforePlacing& beforePlacing)
{
    if (type.layout && !type.layout->headers.empty())
        countRichAreas(*type.layout, counters, files, opened.pass, listing, progress);
    else if (!type.layout && type.markerLength != 0)
        countAreas(type, counters, files, opened.pass, listing, progress);
    ReformatBeside reformatting(type, files, opened);
    if (type.layout)
        extractRichRecords(*type.layout, counters, files, opened.pass, progress);
    else
        extractRecords(type, counters, files, opened.pass, progress);
    if (reformatting.running())
        reformatting.finish(counters, progress, beforePlacing);
    else
        reformatListing(type, counters, files, opened.names, progress, beforePlacing);
    files.releaseHold(listing);
}
