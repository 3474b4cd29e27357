#include "conversion/rich_passes.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "conversion/intermediate_lines.h"
#include "conversion/marked_area_count.h"
#include "conversion/record_run.h"
#include "conversion/rich_chunks_ahead.h"
#include "conversion/rich_extraction.h"
#include "conversion/rich_lines.h"
#include "services/text/text_rules.h"

namespace {

constexpr std::uint64_t noLimit = std::numeric_limits<std::uint64_t>::max();

// A pass's taking of chunks, which it leaves however it ends.
class ChunksTaken {
public:
    ChunksTaken(RichChunksAhead& chunks, int pass) : chunks_(chunks), pass_(pass) {}
    ~ChunksTaken() { chunks_.leave(pass_); }
    ChunksTaken(const ChunksTaken&) = delete;
    ChunksTaken& operator=(const ChunksTaken&) = delete;

private:
    RichChunksAhead& chunks_;
    const int pass_;
};

// The lines of a pass under a richer type decided in the listing's order and
// counted as read: for the extraction, written to the intermediate file; for
// the count, only their areas counted. Where threads can be had, each chunk
// of the listing is taken as decided ahead (RichChunksAhead) when it starts
// where the lines before it ended and from the state they left, and is
// decided here otherwise. Either way the counters and the progress hear of
// each line and area just as they would line by line, and the intermediate
// file is written up to the line the progress has heard of, so that a
// failure comes at the same line.
class DecidedLines {
public:
    // The counter and the progress call of an area decided.
    struct Areas {
        std::int64_t ConversionCounters::*counter;
        void (ProgressHook::*before)();
    };

    DecidedLines(const RichLayout& layout, ConversionCounters& counters, TextFile::Reader input,
                 ProgressHook progress, TextFile::Writer* output, Areas areas)
        : layout_(layout), counters_(counters), input_(input), progress_(progress), output_(output),
          areas_(areas), rules_(layout)
    {
    }

    void run(const ListingAgain& again)
    {
        if (again.files == nullptr) {
            decideUpTo(noLimit);
            return;
        }
        std::optional<RichChunksAhead> own;
        RichChunksAhead& chunks =
            again.shared != nullptr ? *again.shared
                                    : own.emplace(layout_, *again.files, again.name, output_ != nullptr, again.shape);
        const ChunksTaken taking(chunks, again.pass);
        std::uint64_t place = 0;
        for (std::uint64_t limit = chunks.chunkBytes();; limit += chunks.chunkBytes()) {
            const RichChunk* const chunk = chunks.next(again.pass);
            if (chunk != nullptr && chunk->start == place && chunk->before == state()) {
                replay(*chunk);
                if (chunk->endsListing)
                    return;
                rules_.resume(chunk->after.rules);
                extraction_.resume(chunk->after.extraction);
                place = chunk->end;
                continue;
            }
            input_.skipTo(place);
            if (decideUpTo(chunk != nullptr ? limit : noLimit))
                return;
            place = input_.place();
        }
    }

private:
    const RichLayout& layout_;
    ConversionCounters& counters_;
    TextFile::Reader input_;
    ProgressHook progress_;
    TextFile::Writer* output_;
    const Areas areas_;
    RichLineRules rules_;
    RichExtraction extraction_;

    RichLinesState state() const { return {rules_.state(), extraction_.state()}; }

    void countArea()
    {
        (progress_.*areas_.before)();
        ++(counters_.*areas_.counter);
    }

    void decided(const RichLine& line)
    {
        if (output_ != nullptr)
            extraction_.write(line, *output_);
        if (line.kind == RichLineKind::areaHeader)
            countArea();
    }

    // Decide the lines that start before the place `limit`; whether the
    // listing ended, and what its end decides with it. Up to the progress's
    // next check the lines are read where they lie in the reader's buffer,
    // each counted before it is taken as it is when read on its own.
    bool decideUpTo(std::uint64_t limit)
    {
        const auto take = [this](std::string_view line) {
            rules_.take(line, [this](const RichLine& decided) { this->decided(decided); });
        };
        const auto inPlace = [&](std::string_view line) {
            ++counters_.recordsRead;
            progress_.passLines(1);
            take(line);
        };
        const auto alone = [&] { take(readCountedLine(counters_, input_, progress_)); };
        while (takeLinesBefore(input_, limit, static_cast<std::size_t>(progress_.linesBeforeCheck()), inPlace, alone)) {
        }
        if (!input_.atEnd())
            return false;
        rules_.finish([this](const RichLine& decided) { this->decided(decided); });
        if (output_ != nullptr)
            extraction_.finish(*output_);
        return true;
    }

    // What the chunk's lines made, told and written as deciding them here
    // would have.
    void replay(const RichChunk& chunk)
    {
        std::size_t taken = 0;
        std::size_t written = 0;
        const auto writeUpTo = [&](std::size_t bytes) {
            if (output_ == nullptr || bytes <= written)
                return;
            output_->writeLines(chunk.bytes().substr(written, bytes - written));
            written = bytes;
        };
        const auto takeUpTo = [&](std::size_t line) {
            while (taken < line) {
                const std::size_t bulk =
                    std::min(static_cast<std::size_t>(progress_.linesBeforeCheck()), line - taken);
                counters_.recordsRead += static_cast<std::int64_t>(bulk);
                progress_.passLines(static_cast<int>(bulk));
                taken += bulk;
                if (taken > 0)
                    writeUpTo(chunk.bytesByLine[taken - 1]);
                if (taken < line) { // the line that reaches the check
                    ++counters_.recordsRead;
                    progress_.beforeLine();
                    ++taken;
                }
            }
        };
        for (const RichChunk::Area& area : chunk.areas) {
            takeUpTo(area.line);
            writeUpTo(area.bytes);
            countArea();
        }
        takeUpTo(chunk.lines());
        writeUpTo(chunk.bytes().size());
    }
};

// The area headers of a layout whose headers are told by a marker: the
// lines up to a header, or to the progress's next check, are counted in bulk.
void countMarkedAreas(const RichLayout& layout, ConversionCounters& counters, TextFile::Reader& input,
                      ProgressHook& progress)
{
    MarkedAreaCount areas(layout);
    for (;;) {
        bool headerNext = false;
        const std::size_t read = input.readLinesInPlace(
            static_cast<std::size_t>(progress.linesBeforeCheck()),
            [&](std::string_view line, std::string_view, TextFile::BufferAhead ahead) {
                headerNext = areas.take(line, ahead);
                return !headerNext;
            });
        areas.settle();
        counters.recordsRead += static_cast<std::int64_t>(read);
        progress.passLines(static_cast<int>(read));
        if (input.atEnd())
            break;
        const std::string_view line = readCountedLine(counters, input, progress);
        if (headerNext || areas.take(line, input.bufferAhead())) {
            progress.beforeAreaFound();
            ++counters.areasFound;
        }
        areas.settle();
    }
}

} // namespace

void countRichAreas(const RichLayout& layout, ConversionCounters& counters, TextFile& files, PassFiles& pass,
                    std::string_view enteredPath, ProgressHook progress, RichChunksAhead* shared)
{
    TextFile::Reader input = files.reader(pass.input);
    if (shared == nullptr && MarkedAreaCount::fits(layout)) {
        countMarkedAreas(layout, counters, input, progress);
    } else {
        DecidedLines(layout, counters, input, progress, nullptr,
                     {&ConversionCounters::areasFound, &ProgressHook::beforeAreaFound})
            .run({&files, enteredPath, ChunksAheadShape::forThisMachine(), shared, countPass});
    }
    files.closeFile(pass.input);
    pass.input = files.openForReading(enteredPath);
    counters.progressTotal = 2 * counters.areasFound;
}

void extractRichRecords(const RichLayout& layout, ConversionCounters& counters, TextFile& files,
                        const PassFiles& pass, std::string_view listing, ProgressHook progress)
{
    extractRichRecordLines(layout, counters, files.reader(pass.input), files.writer(pass.output), progress,
                           {&files, listing});
    files.closeFile(pass.input);
    files.closeFile(pass.output);
}

void extractRichRecordLines(const RichLayout& layout, ConversionCounters& counters, TextFile::Reader input,
                            TextFile::Writer output, ProgressHook progress, ListingAgain again)
{
    progress.beforeLine();
    DecidedLines(layout, counters, input, progress, &output,
                 {&ConversionCounters::areasDone, &ProgressHook::beforeAreaDone})
        .run(again);
}

std::string_view richConvertedLine(std::string_view line, const RichLayout& layout, Text& room)
{
    const IntermediateMarks marks;
    if (line.starts_with(marks.continuation))
        return joinInto(room, {layout.continuation.written, line.substr(marks.continuation.size())});
    if (marks.kindOf(line) == IntermediateLine::areaHeader)
        return line.substr(marks.flag.size());
    return line; // a rule, or a record as the extraction converted it
}

void convertRichIntermediateLines(const RichLayout& layout, ConversionCounters& counters, TextFile::Reader input,
                                  TextFile::Writer output, ProgressHook progress)
{
    const IntermediateMarks marks;
    Text room;
    // Rules and records, most lines, go as they are, a run of them with one
    // copy; a line that is neither is read and written on its own.
    for (;;) {
        RecordRun run(output);
        const auto allowed = static_cast<std::size_t>(progress.linesBeforeCheck());
        const std::size_t read = input.readLinesInPlace(
            allowed, [&](std::string_view line, std::string_view ending, TextFile::BufferAhead) {
                if (marks.startsWith(line, marks.continuation) || marks.startsWith(line, marks.flag))
                    return false;
                run.add(line, ending);
                counters.recordsWritten += marks.startsWith(line, marks.rule) ? 0 : 1;
                return true;
            });
        run.write();
        counters.recordsRead += static_cast<std::int64_t>(read);
        counters.recordsConverted += static_cast<std::int64_t>(read);
        progress.passLines(static_cast<int>(read));
        if (input.atEnd())
            break;
        ++counters.recordsRead;
        ++counters.recordsConverted;
        progress.beforeLine();
        const std::string_view line = input.readLine();
        const IntermediateLine kind = marks.kindOf(line);
        if (kind == IntermediateLine::areaHeader) {
            progress.beforeAreaDone();
            ++counters.areasDone;
        }
        output.writeLine(richConvertedLine(line, layout, room));
        if (kind == IntermediateLine::fileRecord)
            ++counters.recordsWritten; // a record or a continuation line
    }
}
