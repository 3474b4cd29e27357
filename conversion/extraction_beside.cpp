#include "conversion/extraction_beside.h"

#include <system_error>

#include "conversion/listing_passes.h"
#include "conversion/rich_passes.h"
#include "services/flow/error_code.h"

namespace {

// The extraction's lines under the type's rules.
void extractLines(const ListingType& type, ConversionCounters& counters, TextFile::Reader input,
                  TextFile::Writer output, ListingAgain listing, ProgressHook progress)
{
    if (type.layout)
        extractRichRecordLines(*type.layout, counters, input, output, progress, listing);
    else
        extractRecordLines(type, counters, input, output, progress);
}

} // namespace

ExtractionBeside::ExtractionBeside(const ListingType& type, TextFile& files, const ConversionFiles& opened,
                                   std::string_view listing, RichChunksAhead* chunks)
    : files_(files), chunks_(chunks), opened_(opened)
{
    // Any refusal here is met again, in its place, by the count.
    try {
        ownInput_ = files.openForReading(listing);
    } catch (const Failure&) {
        return;
    }
    const PassFiles extraction{*ownInput_, opened.pass.output};
    try {
        pass_.emplace(
            [&type, &files, extraction, listing, chunks](ConversionCounters& counters, ProgressHook progress) {
                extractLines(type, counters, files.reader(extraction.input), files.writer(extraction.output),
                             {&files, listing, ChunksAheadShape::forThisMachine(), chunks, extractionPass}, progress);
            },
            LinesCounted::asRead);
    } catch (const std::system_error&) {
        // No thread to be had. A listing changed meanwhile is met by the count.
        try {
            files.closeFile(*ownInput_);
        } catch (const Failure&) {
        }
    }
}

ExtractionBeside::~ExtractionBeside()
{
    stop();
}

bool ExtractionBeside::running() const
{
    return pass_.has_value();
}

void ExtractionBeside::stop()
{
    if (!pass_)
        return;
    if (chunks_ != nullptr)
        chunks_->stop();
    pass_->stop();
}

void ExtractionBeside::finish(ConversionCounters& counters, ProgressHook progress)
{
    pass_->replay(counters, progress);
    files_.closeFile(opened_.pass.input);
    files_.closeFile(*ownInput_);
    files_.closeFile(opened_.pass.output);
}
