#include "conversion/listing_dry_run.h"

#include <algorithm>
#include <optional>

#include "conversion/converted_line.h"
#include "conversion/intermediate_lines.h"
#include "conversion/listing_conversion.h"
#include "conversion/marker_scanner.h"
#include "conversion/rich_lines.h"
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
    run.lastLineEndsInLineFeed = line.ends_with(lineFeed);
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

// Tells the run what each line becomes: under a ZORLX.CFG type as it is
// read, under a type of the types file once its rules have decided it, which
// is when the next line has been read.
class LineNotes {
public:
    LineNotes(const ListingType& type, std::size_t examplesPerKind, ListingDryRun& run)
        : type_(type), examplesPerKind_(examplesPerKind), run_(run),
          measure_(examplesPerKind, type.layout && type.layout->name.longNames)
    {
        if (type.layout)
            rules_.emplace(*type.layout);
    }

    // The line just read, numbered run.lines, under a type of the types file.
    void take(std::string_view line)
    {
        rules_->take(line, [this](const RichLine& decided) { noteDecided(decided); });
    }

    // The same under a configuration type, with the kind the passes give it.
    void take(std::string_view line, LineKind kind)
    {
        inHand_ = run_.lines;
        if (kind == LineKind::areaHeader)
            checkJoinedLength({areaFlag(), line}); // as the extraction pass writes it
        const std::string_view becomes = kind == LineKind::fileRecord ? convertedRecord(line, type_, joined_) : "";
        note(line, index(kind), becomes, becomes.substr(0, becomes.find(' ')));
    }

    void finish()
    {
        if (rules_)
            rules_->finish([this](const RichLine& decided) { noteDecided(decided); });
        measure_.finish();
        run_.measure = measure_.measure();
    }

    // The number of the line whose kind is being decided.
    std::int64_t inHand() const { return rules_ ? inHand_ : run_.lines; }

private:
    const ListingType& type_;
    std::size_t examplesPerKind_;
    ListingDryRun& run_;
    LossMeasure measure_;
    std::optional<RichLineRules> rules_;
    std::int64_t inHand_ = 0;
    Text joined_;

    // As the extraction writes the line and the reformatting reads it back.
    void noteDecided(const RichLine& decided)
    {
        inHand_ = decided.number;
        const RichLayout& layout = *type_.layout;
        switch (decided.kind) {
        case RichLineKind::record:
            note(decided.text, index(LineKind::fileRecord),
                 joinInto(joined_, {decided.record.name, " ", decided.record.description}), decided.record.name);
            break;
        case RichLineKind::continuation:
            checkJoinedLength({continuationFlag(), decided.kept});
            note(decided.text, continuationKind,
                 decided.kept.empty() ? std::string_view() : joinInto(joined_, {layout.continuation.written, decided.kept}),
                 {});
            break;
        case RichLineKind::areaHeader:
            checkJoinedLength({areaFlag(), decided.text});
            note(decided.text, index(LineKind::areaHeader), {}, {});
            break;
        case RichLineKind::dropped:
            note(decided.text, index(LineKind::dropped), {}, {});
            break;
        }
    }

    static std::size_t index(LineKind kind) { return static_cast<std::size_t>(kind); }

    void note(std::string_view line, std::size_t index, std::string_view becomes, std::string_view name)
    {
        ++run_.counts[index];
        if (run_.examples[index].size() < examplesPerKind_)
            run_.examples[index].push_back({inHand_, Text(line), Text(becomes)});
        measure_.take(inHand_, line, measuredKinds[index], name);
    }

    static constexpr std::array<MeasuredKind, dryRunKindCount> measuredKinds = {
        MeasuredKind::record, MeasuredKind::areaHeader, MeasuredKind::dropped, MeasuredKind::continuation};
};

} // namespace

ListingDryRun dryRunListing(TextFile& files, std::string_view listing, const ListingType& type,
                            std::size_t examplesPerKind)
{
    ListingDryRun run;
    bool reading = false;
    LineNotes notes(type, examplesPerKind, run);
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
            if (type.layout)
                notes.take(line);
            else
                notes.take(line, classify(line, type, markers, input.bufferAhead()));
        }
        notes.finish();
    } catch (const Failure& failure) {
        if (!run.failure) // a refusal comes first: the conversion would stop there
            run.failure = DryRunFailure{failure, reading ? run.lines + 1 : notes.inHand(), reading};
    }
    files.closeAllFiles(); // the listing, whether or not the open got as far as a handle
    return run;
}
