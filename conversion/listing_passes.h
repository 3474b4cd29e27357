#pragma once

#include <string_view>

#include "conversion/conversion_counters.h"
#include "conversion/intermediate_lines.h"
#include "conversion/listing_type.h"
#include "conversion/progress_hook.h"
#include "services/files/text_file.h"
#include "services/text/text_rules.h"

// The two open files a pass streams between.
struct PassFiles {
    FileHandle input;
    FileHandle output;
};

// Count the line, let the progress know of it, then read it.
std::string_view readCountedLine(ConversionCounters& counters, TextFile::Reader& input, ProgressHook& progress);

// Write an area header framed by rule lines, its own line behind the flag,
// to a file's writer or to lines held in memory.
template <typename Lines>
void writeAreaBlock(Lines& output, std::string_view header)
{
    output.writeLine(ruleLine());
    checkJoinedLength({areaFlag(), header});
    output.writeLine({areaFlag(), header});
    output.writeLine(ruleLine());
}

// The area-count pass: count the listing lines that hold the marker, then
// reopen the listing (enteredPath) as the pass input and set progressTotal.
void countAreas(const ListingType& type, ConversionCounters& counters, TextFile& files, PassFiles& pass,
                std::string_view enteredPath, ProgressHook progress);

// The extraction pass: copy file records and write area blocks into the
// intermediate file; closes both files.
void extractRecords(const ListingType& type, ConversionCounters& counters, TextFile& files, const PassFiles& pass,
                    ProgressHook progress);

// The extraction pass's lines: every line of input, its file records and
// area blocks written to output.
void extractRecordLines(const ListingType& type, ConversionCounters& counters, TextFile::Reader input,
                        TextFile::Writer output, ProgressHook progress);
