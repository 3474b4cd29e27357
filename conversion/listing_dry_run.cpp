#include "conversion/listing_dry_run.h"

#include <algorithm>

#include "conversion/intermediate_lines.h"
#include "conversion/listing_conversion.h"
#include "conversion/listing_passes.h"
#include "conversion/reformat_pass.h"
#include "services/text/text_rules.h"

namespace {

constexpr char lineFeed = '\n';

// Open the listing and refuse it as the conversion would when it creates the
// intermediate file and the converted listing, creating nothing: a listing of
// such a name would be written over, another program may hold such a file,
// the folder may refuse a new one.
FileHandle openAsConversion(TextFile& files, std::string_view listing)
{
    const FileHandle input = files.openForReading(listing);
    const CompanionNames names = companionsOf(files, input, listing);
    files.checkWritable(names.intermediate);
    files.checkReplaceable(names.converted);
    return input;
}

void noteLineEnds(std::string_view line, ListingDryRun& run)
{
    ++run.lines;
    if (const auto feeds = std::ranges::count(line, lineFeed); feeds != 0) {
        ++run.linesWithLineFeeds;
        run.lineFeeds += feeds;
    }
}

// What a file record becomes in the converted listing, once the intermediate
// file has carried it: worked out for every record, so that a bad name or
// description column fails on the first, as it does in the conversion.
std::string_view convertedRecord(std::string_view line, const ListingType& type, Text& recordLine)
{
    const IntermediateMarks marks;
    switch (marks.kindOf(line)) {
    case IntermediateLine::rule:
        return line;
    case IntermediateLine::areaHeader:
        return line.substr(marks.flag.size());
    case IntermediateLine::fileRecord:
        break;
    }
    return reformattedRecord(line, type, recordLine);
}

void noteLine(std::string_view line, const ListingType& type, std::size_t examplesPerKind, ListingDryRun& run,
              Text& recordLine)
{
    const LineKind kind = kindOf(line, type);
    const auto index = static_cast<std::size_t>(kind);
    ++run.counts[index];
    if (kind == LineKind::areaHeader)
        checkJoinedLength({areaFlag(), line}); // as the extraction pass writes it
    const std::string_view becomes = kind == LineKind::fileRecord ? convertedRecord(line, type, recordLine) : "";
    if (run.examples[index].size() < examplesPerKind)
        run.examples[index].push_back({run.lines, Text(line), Text(becomes)});
}

} // namespace

LineKind kindOf(std::string_view line, const ListingType& type)
{
    const bool areaHeader = type.markerLength != 0 && containsMarker(line, type);
    if (isFileRecord(line, type))
        return LineKind::fileRecord;
    return areaHeader ? LineKind::areaHeader : LineKind::dropped;
}

ListingDryRun dryRunListing(TextFile& files, std::string_view listing, const ListingType& type,
                            std::size_t examplesPerKind)
{
    ListingDryRun run;
    bool reading = false;
    Text recordLine;
    try {
        const FileHandle file = openAsConversion(files, listing);
        run.survey = surveyListing(files, file);
        TextFile::Reader input = files.reader(file);
        for (;;) {
            reading = true;
            if (input.atEnd())
                break;
            const std::string_view line = input.readLine();
            reading = false;
            noteLineEnds(line, run);
            noteLine(line, type, examplesPerKind, run, recordLine);
        }
    } catch (const Failure& failure) {
        run.failure = DryRunFailure{failure.code, reading ? run.lines + 1 : run.lines, reading};
    }
    files.closeAllFiles(); // the listing, whether or not the open got as far as a handle
    return run;
}
