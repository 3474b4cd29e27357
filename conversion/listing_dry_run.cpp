#include "conversion/listing_dry_run.h"

#include <algorithm>

#include "conversion/converted_line.h"
#include "conversion/intermediate_lines.h"
#include "conversion/listing_conversion.h"
#include "conversion/marker_scanner.h"
#include "services/text/text_rules.h"

namespace {

constexpr char lineFeed = '\n';

// How the conversion would refuse the listing open as `input` when it
// creates the intermediate file and the converted listing, creating nothing:
// a listing without an extension, one of such a name would be written over,
// another program may hold such a file, the folder may refuse a new one.
// The dry run goes on reading the listing all the same, to show its lines.
std::optional<Failure> conversionRefusal(TextFile& files, FileHandle input, std::string_view listing)
{
    try {
        const CompanionNames names = companionsOf(files, input, listing);
        files.checkWritable(names.intermediate);
        files.checkReplaceable(names.converted);
    } catch (const Failure& refusal) {
        return refusal;
    }
    return std::nullopt;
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
    NameRoom room;
    const auto [kind, head, description] = convertLine(line, type, IntermediateMarks(), room.data());
    if (kind != IntermediateLine::fileRecord)
        return head;
    return joinInto(recordLine, {head, recordSeparator, description});
}

void noteLine(std::string_view line, LineKind kind, const ListingType& type, std::size_t examplesPerKind,
              ListingDryRun& run, Text& recordLine)
{
    const auto index = static_cast<std::size_t>(kind);
    ++run.counts[index];
    if (kind == LineKind::areaHeader)
        checkJoinedLength({areaFlag(), line}); // as the extraction pass writes it
    const std::string_view becomes = kind == LineKind::fileRecord ? convertedRecord(line, type, recordLine) : "";
    if (run.examples[index].size() < examplesPerKind)
        run.examples[index].push_back({run.lines, Text(line), Text(becomes)});
}

} // namespace

ListingDryRun dryRunListing(TextFile& files, std::string_view listing, const ListingType& type,
                            std::size_t examplesPerKind)
{
    ListingDryRun run;
    bool reading = false;
    Text recordLine;
    try {
        const FileHandle file = files.openForReading(listing);
        if (std::optional<Failure> refusal = conversionRefusal(files, file, listing))
            run.failure = DryRunFailure{*refusal, 0, false};
        run.survey = surveyListing(files, file);
        TextFile::Reader input = files.reader(file);
        MarkerScanner markers(type);
        for (;;) {
            reading = true;
            if (input.atEnd())
                break;
            const std::string_view line = input.readLine();
            reading = false;
            noteLineEnds(line, run);
            noteLine(line, classify(line, type, markers, input.bufferAhead()), type, examplesPerKind, run, recordLine);
        }
    } catch (const Failure& failure) {
        if (!run.failure) // a refusal comes first: the conversion would stop there
            run.failure = DryRunFailure{failure, reading ? run.lines + 1 : run.lines, reading};
    }
    files.closeAllFiles(); // the listing, whether or not the open got as far as a handle
    return run;
}
