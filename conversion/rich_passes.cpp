#include "conversion/rich_passes.h"

#include "conversion/intermediate_lines.h"
#include "conversion/rich_lines.h"
#include "services/text/text_rules.h"

namespace {

// Every line of the pass input through the rules, each decided line handed on
// in the listing's order.
template <typename Decided>
void eachDecidedLine(const RichLayout& layout, ConversionCounters& counters, TextFile::Reader& input,
                     ProgressHook& progress, Decided decided)
{
    RichLineRules rules(layout);
    while (!input.atEnd())
        rules.take(readCountedLine(counters, input, progress), decided);
    rules.finish(decided);
}

constexpr std::string_view nameSeparator = " ";

} // namespace

void countRichAreas(const RichLayout& layout, ConversionCounters& counters, TextFile& files, PassFiles& pass,
                    std::string_view enteredPath, ProgressHook progress)
{
    TextFile::Reader input = files.reader(pass.input);
    eachDecidedLine(layout, counters, input, progress, [&](const RichLine& line) {
        if (line.kind == RichLineKind::areaHeader) {
            progress.beforeAreaFound();
            ++counters.areasFound;
        }
    });
    files.closeFile(pass.input);
    pass.input = files.openForReading(enteredPath);
    counters.progressTotal = 2 * counters.areasFound;
}

void extractRichRecords(const RichLayout& layout, ConversionCounters& counters, TextFile& files,
                        const PassFiles& pass, ProgressHook progress)
{
    TextFile::Reader input = files.reader(pass.input);
    TextFile::Writer output = files.writer(pass.output);
    progress.beforeLine();
    // A record without a description is held: when the line after it
    // carries on its description, that text is its description (a record of
    // two lines, the second the description), not a continuation.
    Text held;
    const auto writeHeld = [&](std::string_view description) {
        if (held.empty())
            return;
        if (description.empty())
            output.writeLine(held);
        else
            output.writeLine({held, nameSeparator, description});
        held.clear();
    };
    eachDecidedLine(layout, counters, input, progress, [&](const RichLine& line) {
        if (line.kind == RichLineKind::continuation && !held.empty() && !line.kept.empty()) {
            checkJoinedLength({held, nameSeparator, line.kept});
            writeHeld(line.kept);
            return;
        }
        writeHeld({});
        switch (line.kind) {
        case RichLineKind::record:
            if (line.record.description.empty())
                held.assign(line.text);
            else
                output.writeLine(line.text);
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
    files.closeFile(pass.input);
    files.closeFile(pass.output);
}

std::string_view richConvertedLine(std::string_view line, const RichLayout& layout, Text& room)
{
    const IntermediateMarks marks;
    if (line.starts_with(marks.continuation))
        return joinInto(room, {layout.continuation.written, line.substr(marks.continuation.size())});
    switch (marks.kindOf(line)) {
    case IntermediateLine::rule:
        return line;
    case IntermediateLine::areaHeader:
        return line.substr(marks.flag.size());
    case IntermediateLine::fileRecord:
        break;
    }
    // Written by the extraction only when it is one.
    const RichRecord record = richRecordOf(line, layout).value_or(RichRecord{});
    return joinInto(room, {record.name, nameSeparator, record.description});
}

void reformatRichListing(const RichLayout& layout, ConversionCounters& counters, TextFile& files,
                         const CompanionNames& names, ProgressHook progress, const BeforePlacing& beforePlacing)
{
    const FileHandle inputFile = files.openForReading(names.intermediate);
    const FileHandle outputFile = files.openForReplacing(names.converted);
    TextFile::Reader input = files.reader(inputFile);
    TextFile::Writer output = files.writer(outputFile);
    const IntermediateMarks marks;
    Text room;
    while (!input.atEnd()) {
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
    files.closeFile(inputFile);
    if (beforePlacing)
        beforePlacing(counters);
    files.closeFile(outputFile);
    files.deleteFile(names.intermediate);
}
