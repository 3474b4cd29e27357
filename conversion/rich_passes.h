#pragma once

#include <string_view>

#include "conversion/conversion_counters.h"
#include "conversion/listing_passes.h"
#include "conversion/progress_hook.h"
#include "conversion/reformat_pass.h"
#include "conversion/rich_chunks_ahead.h"
#include "conversion/rich_layout.h"
#include "services/files/text_file.h"

// The three passes under a richer type, with the same files and counters as
// under a ZORLX.CFG type. The intermediate file holds each record already
// converted (its name, one blank, its description: never starting with a
// mark of the intermediate file, as no name does), each area header in its
// block, and the text of each continuation line behind the continuation
// flag. So the record's rules are applied once, in the extraction.

// Count the area headers, reopen the listing and set progressTotal; run only
// for a layout with header rules. With `shared`, from the chunks the
// extraction takes too.
void countRichAreas(const RichLayout& layout, ConversionCounters& counters, TextFile& files, PassFiles& pass,
                    std::string_view enteredPath, ProgressHook progress, RichChunksAhead* shared = nullptr);

// The listing as a pass may open it again to have its chunks decided ahead
// of it (RichChunksAhead); with no files, the pass decides every line itself.
// With `shared`, the pass takes its chunks there, as the pass numbered
// `pass`, rather than from chunks of its own.
struct ListingAgain {
    TextFile* files = nullptr;
    std::string_view name;
    ChunksAheadShape shape = ChunksAheadShape::forThisMachine();
    RichChunksAhead* shared = nullptr;
    int pass = 0;
};

// The passes of a shared RichChunksAhead: the area count and the extraction
// beside it take the same chunks.
enum SharedChunksPass { countPass, extractionPass, sharingPasses };

// Write the records, area blocks and continuations into the intermediate
// file; closes both files.
void extractRichRecords(const RichLayout& layout, ConversionCounters& counters, TextFile& files,
                        const PassFiles& pass, std::string_view listing, ProgressHook progress);

// The extraction's lines: every line of input through the rules, written to
// output as extractRichRecords writes them.
void extractRichRecordLines(const RichLayout& layout, ConversionCounters& counters, TextFile::Reader input,
                            TextFile::Writer output, ProgressHook progress, ListingAgain again = {});

// The converted listing's line for a line of the intermediate file: a rule
// and a record as they are, a header without its flag, a continuation after
// the layout's written start, joined in the caller's buffer.
std::string_view richConvertedLine(std::string_view line, const RichLayout& layout, Text& room);

// The reformatting pass's lines: every line of input, in its converted form
// to output (convertIntermediateLines runs this for a richer type).
void convertRichIntermediateLines(const RichLayout& layout, ConversionCounters& counters, TextFile::Reader input,
                                  TextFile::Writer output, ProgressHook progress);
