#pragma once

#include <memory>

#include "conversion/conversion_counters.h"
#include "conversion/listing_conversion.h"
#include "conversion/listing_type.h"
#include "conversion/progress_hook.h"
#include "conversion/reformat_pass.h"
#include "services/files/text_file.h"

// The reformatting pass on a thread of its own, beside the extraction: it
// reads the intermediate file while the extraction writes it, following the
// file itself, and writes the converted listing. What a user sees is what the
// passes one after the other give:
// - the caller's progress hears of the reformatting's lines and area blocks
//   only once the extraction is done, replayed as PassBeside does;
// - a failure of the thread is raised once the extraction is done and its
//   lines up to the failing one are replayed, which is where the passes one
//   after the other meet it; a failure of the extraction stops the thread
//   and is the one raised;
// - the converted listing takes its place, and the intermediate file goes,
//   where they do after the passes one after the other.
// Where the two files cannot be opened at the start, the reformatting runs
// after the extraction as usual and meets that refusal in its place.
class ReformatBeside {
public:
    // Open the intermediate file to follow and the converted listing, and
    // start the thread; with the extraction's files open as `opened`. Before
    // anything writes the intermediate file.
    ReformatBeside(const ListingType& type, TextFile& files, const ConversionFiles& opened);
    // Stops the thread, when it runs, and waits for it.
    ~ReformatBeside();
    ReformatBeside(const ReformatBeside&) = delete;
    ReformatBeside& operator=(const ReformatBeside&) = delete;

    // Once the extraction is done: the reformatting as the caller sees it,
    // its progress replayed, the files closed and the intermediate deleted.
    void finish(ConversionCounters& counters, ProgressHook progress, const BeforePlacing& beforePlacing);

    // Whether the two files were opened; if not, the usual pass is to run.
    // (Where no thread can be started, finish converts on the caller's.)
    bool running() const;

    // Stop the thread, when it runs, and wait for it.
    void stop();

private:
    struct Run;
    std::unique_ptr<Run> run_;
    TextFile& files_;
    const ConversionFiles& opened_;
};
