#include "conversion/rich_passes.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "conversion/intermediate_lines.h"
#include "conversion/marked_area_count.h"
#include "conversion/record_run.h"
#include "conversion/rich_lines.h"
#include "services/text/text_rules.h"

namespace {

// Every line of the pass input through the rules, each decided line handed on
// in the listing's order. Up to the progress's next check the lines are read
// where they lie in the reader's buffer, each counted before it is taken as
// it is when read on its own, so that the progress and the counters are
// what they would be line by line.
template <typename Decided>
void eachDecidedLine(const RichLayout& layout, ConversionCounters& counters, TextFile::Reader& input,
                     ListingAgain again, ProgressHook& progress, Decided decided)
{
    RichLineRules rules(layout);
    std::optional<RichFactsAhead> ahead;
    if (again.files != nullptr)
        ahead.emplace(layout, *again.files, again.name, again.shape);
    const auto take = [&](std::string_view line) {
        rules.take(line, decided, ahead ? ahead->next(line) : nullptr);
    };
    for (;;) {
        const auto allowed = static_cast<std::size_t>(progress.linesBeforeCheck());
        input.readLinesInPlace(allowed, [&](std::string_view line, std::string_view, TextFile::BufferAhead) {
            ++counters.recordsRead;
            progress.passLines(1);
            take(line);
            return true;
        });
        if (input.atEnd())
            break;
        take(readCountedLine(counters, input, progress));
    }
    rules.finish(decided);
}

constexpr std::string_view nameSeparator = " ";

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
                    std::string_view enteredPath, ProgressHook progress)
{
    TextFile::Reader input = files.reader(pass.input);
    if (MarkedAreaCount::fits(layout)) {
        countMarkedAreas(layout, counters, input, progress);
    } else {
        eachDecidedLine(layout, counters, input, {&files, enteredPath}, progress, [&](const RichLine& line) {
            if (line.kind == RichLineKind::areaHeader) {
                progress.beforeAreaFound();
                ++counters.areasFound;
            }
        });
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
    // A record is written as the converted listing holds it. One without a
    // description is held: when the line after it carries on its
    // description, that text is its description (a record of two lines, the
    // second the description), not a continuation.
    Text held;
    bool holding = false;
    // Built where the writer's buffer has room for it, else written by its
    // parts.
    const auto writeRecord = [&output](std::string_view name, std::string_view description) {
        checkJoinedLength({name, nameSeparator, description});
        const std::size_t length = name.size() + nameSeparator.size() + description.size();
        char* const room = output.lineRoom(length);
        if (room == nullptr) {
            output.writeLine({name, nameSeparator, description});
            return;
        }
        char* const separator = std::copy(name.begin(), name.end(), room);
        char* const descriptionRoom = std::copy(nameSeparator.begin(), nameSeparator.end(), separator);
        std::copy(description.begin(), description.end(), descriptionRoom);
        output.writeLineInRoom(length);
    };
    const auto writeHeld = [&](std::string_view description) {
        if (std::exchange(holding, false))
            writeRecord(held, description);
    };
    eachDecidedLine(layout, counters, input, again, progress, [&](const RichLine& line) {
        if (line.kind == RichLineKind::continuation && holding && !line.kept.empty()) {
            writeHeld(line.kept);
            return;
        }
        writeHeld({});
        switch (line.kind) {
        case RichLineKind::record:
            if (line.record.description.empty()) {
                held.assign(line.record.name);
                holding = true;
            } else {
                writeRecord(line.record.name, line.record.description);
            }
            break;
        case RichLineKind::continuation:
            if (!line.kept.empty()) {
                checkJoinedLength({continuationFlag(), line.kept});
                output.writeLine({continuationFlag(), line.kept});
            }
            break;
        case RichLineKind::areaHeader:
            writeAreaBlock(output, line.text);
            progress.beforeAreaDone();
            ++counters.areasDone;
            break;
        case RichLineKind::dropped:
            break;
        }
    });
    writeHeld({});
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
