#include "conversion/listing_conversion.h"

#include <functional>
#include <optional>
#include <utility>

#include "conversion/extraction_beside.h"
#include "conversion/reformat_beside.h"
#include "conversion/rich_passes.h"
#include "services/flow/error_code.h"
#include "services/flow/thread_beside.h"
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

namespace {

// Whether the type's areas are counted before the extraction.
bool countsAreas(const ListingType& type)
{
    return type.layout ? !type.layout->headers.empty() : type.markerLength != 0;
}

void countAreasOf(const ListingType& type, ConversionCounters& counters, TextFile& files, PassFiles& pass,
                  std::string_view listing, ProgressHook progress, RichChunksAhead* chunks)
{
    if (type.layout)
        countRichAreas(*type.layout, counters, files, pass, listing, progress, chunks);
    else
        countAreas(type, counters, files, pass, listing, progress);
}

void extractRecordsOf(const ListingType& type, ConversionCounters& counters, TextFile& files, const PassFiles& pass,
                      std::string_view listing, ProgressHook progress)
{
    if (type.layout)
        extractRichRecords(*type.layout, counters, files, pass, listing, progress);
    else
        extractRecords(type, counters, files, pass, progress);
}

// The threads beside the passes, stopped wherever the program ends while
// the passes run.
class WorkBeside {
public:
    WorkBeside(TextFile& files, std::function<void()> stop) : files_(files) { files.setWorkBeside(std::move(stop)); }
    ~WorkBeside() { files_.setWorkBeside(nullptr); }
    WorkBeside(const WorkBeside&) = delete;
    WorkBeside& operator=(const WorkBeside&) = delete;

private:
    TextFile& files_;
};

} // namespace

void runPasses(const ListingType& type, ConversionCounters& counters, TextFile& files, ConversionFiles& opened,
               std::string_view listing, ProgressHook progress, const BeforePlacing& beforePlacing)
{
    // The reformatting follows the intermediate file from before its first
    // line; the extraction runs beside the count where there is one. On one
    // processor they would only take turns, at a cost.
    const bool beside = threadsRunSideBySide();
    std::optional<ReformatBeside> reformatting;
    if (beside)
        reformatting.emplace(type, files, opened);
    // Under a richer type the count and the extraction beside it take the
    // same chunks, decided once.
    std::optional<RichChunksAhead> chunks;
    const ChunksAheadShape shape = ChunksAheadShape::forThisMachine();
    if (beside && countsAreas(type) && type.layout && shape.threads > 0)
        chunks.emplace(*type.layout, files, listing, true, shape, sharingPasses);
    std::optional<ExtractionBeside> extraction;
    if (beside && countsAreas(type))
        extraction.emplace(type, files, opened, listing, chunks ? &*chunks : nullptr);
    if (chunks && !extraction->running())
        chunks.reset();
    const WorkBeside stopBeside(files, [&] {
        if (extraction)
            extraction->stop();
        if (reformatting)
            reformatting->stop();
    });
    if (countsAreas(type))
        countAreasOf(type, counters, files, opened.pass, listing, progress, chunks ? &*chunks : nullptr);
    if (extraction && extraction->running())
        extraction->finish(counters, progress);
    else
        extractRecordsOf(type, counters, files, opened.pass, listing, progress);
    if (reformatting && reformatting->running())
        reformatting->finish(counters, progress, beforePlacing);
    else
        reformatListing(type, counters, files, opened.names, progress, beforePlacing);
    files.releaseHold(listing);
}
