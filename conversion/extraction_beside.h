#pragma once

#include <optional>
#include <string_view>

#include "conversion/conversion_counters.h"
#include "conversion/listing_conversion.h"
#include "conversion/listing_type.h"
#include "conversion/pass_beside.h"
#include "conversion/progress_hook.h"
#include "conversion/rich_chunks_ahead.h"
#include "services/files/text_file.h"

// The extraction on a thread of its own, beside the area count: it reads the
// listing through a handle of its own while the count reads it on the
// caller's thread, and writes the intermediate file (which the reformatting
// may follow meanwhile). What a user sees is what the passes one after the
// other give:
// - the caller's progress hears of the extraction's lines and area blocks
//   only once the count is done, replayed as PassBeside does;
// - a failure of the count comes first and stops the thread; a failure of the
//   extraction is raised once its lines up to the failing one are replayed;
// - the listing and the intermediate file are closed on the caller's thread
//   where the extraction closes them, so that a listing changed meanwhile is
//   found where the passes one after the other find it.
// Where the listing cannot be opened again at the start, or no thread can be
// had, the extraction runs after the count as usual.
class ExtractionBeside {
public:
    // Open the listing for the extraction and start the thread, before the
    // count; with the count's files open as `opened`. Under a richer type,
    // with `chunks`, the extraction takes the chunks the count takes too.
    ExtractionBeside(const ListingType& type, TextFile& files, const ConversionFiles& opened,
                     std::string_view listing, RichChunksAhead* chunks = nullptr);
    // Stops the thread, when it runs, and waits for it.
    ~ExtractionBeside();
    ExtractionBeside(const ExtractionBeside&) = delete;
    ExtractionBeside& operator=(const ExtractionBeside&) = delete;

    // Whether the thread runs; if not, the usual pass is to run.
    bool running() const;

    // Once the count is done: the extraction as the caller sees it, its
    // progress replayed, then its files closed: the listing as the count left
    // it open (opened.pass), the extraction's own handle, the intermediate
    // file.
    void finish(ConversionCounters& counters, ProgressHook progress);

    // Stop the thread, when it runs, and wait for it: the chunks' threads
    // first, since it may be waiting for a chunk.
    void stop();

private:
    TextFile& files_;
    RichChunksAhead* chunks_;
    const ConversionFiles& opened_;
    std::optional<FileHandle> ownInput_;
    std::optional<PassBeside> pass_;
};
