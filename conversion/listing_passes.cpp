#include "conversion/listing_passes.h"

#include "conversion/intermediate_lines.h"
#include "conversion/listing_lines.h"
#include "conversion/marker_scanner.h"
#include "conversion/record_run.h"
#include "services/text/text_rules.h"

namespace {

// The lines the progress allows before its next check, so that it sees at
// each check what it would have seen line by line.
std::size_t linesAllowed(const ProgressHook& progress)
{
    return static_cast<std::size_t>(progress.linesBeforeCheck());
}

// Count lines read in bulk and let the progress know of them.
void countLinesPassed(ConversionCounters& counters, ProgressHook& progress, std::size_t lines)
{
    counters.recordsRead += static_cast<std::int64_t>(lines);
    progress.passLines(static_cast<int>(lines));
}

// Up to the progress's next check, copy the file records ahead and drop the
// lines that are neither; an area header is left to be read on its own.
void copyRecordsInBulk(const ListingType& type, ConversionCounters& counters, TextFile::Reader& input,
                       TextFile::Writer& output, MarkerScanner& markers, ProgressHook& progress)
{
    RecordRun run(output);
    const std::size_t read = input.readLinesInPlace(
        linesAllowed(progress), [&](std::string_view line, std::string_view ending, TextFile::BufferAhead ahead) {
            const LineKind kind = classify(line, type, markers, ahead);
            if (kind == LineKind::fileRecord)
                run.add(line, ending);
            return kind != LineKind::areaHeader;
        });
    run.write();
    countLinesPassed(counters, progress, read);
}

// Up to the progress's next check, count the lines that do not hold the
// marker; a line that holds it is left to be read on its own.
void passLinesWithoutMarker(ConversionCounters& counters, TextFile::Reader& input, MarkerScanner& markers,
                            ProgressHook& progress)
{
    const std::size_t read = input.readLinesInPlace(
        linesAllowed(progress), [&markers](std::string_view line, std::string_view, TextFile::BufferAhead ahead) {
            return !markers.holds(line, ahead);
        });
    countLinesPassed(counters, progress, read);
}

} // namespace

std::string_view readCountedLine(ConversionCounters& counters, TextFile::Reader& input, ProgressHook& progress)
{
    ++counters.recordsRead;
    progress.beforeLine();
    return input.readLine();
}

void countAreas(const ListingType& type, ConversionCounters& counters, TextFile& files, PassFiles& pass,
                std::string_view enteredPath, ProgressHook progress)
{
    TextFile::Reader input = files.reader(pass.input);
    MarkerScanner markers(type);
    // A line without the marker holds no area, whatever the marker length;
    // such lines are counted in bulk.
    const bool countInBulk = type.markerLength >= 0 && !type.marker.empty();
    for (;;) {
        if (countInBulk)
            passLinesWithoutMarker(counters, input, markers, progress);
        if (input.atEnd())
            break;
        const std::string_view line = readCountedLine(counters, input, progress);
        if (markers.holds(line, input.bufferAhead())) {
            progress.beforeAreaFound();
            ++counters.areasFound;
        }
    }
    files.closeFile(pass.input);
    pass.input = files.openForReading(enteredPath);
    counters.progressTotal = 2 * counters.areasFound;
}

void extractRecords(const ListingType& type, ConversionCounters& counters, TextFile& files, const PassFiles& pass,
                    ProgressHook progress)
{
    extractRecordLines(type, counters, files.reader(pass.input), files.writer(pass.output), progress);
    files.closeFile(pass.input);
    files.closeFile(pass.output);
}

void extractRecordLines(const ListingType& type, ConversionCounters& counters, TextFile::Reader input,
                        TextFile::Writer output, ProgressHook progress)
{
    MarkerScanner markers(type);
    progress.beforeLine();
    // With a marker length and a dot column that cannot fail, the lines
    // between two checks go in bulk.
    const bool copyInBulk = type.markerLength >= 0 && type.dotColumn >= 2;
    for (;;) {
        if (copyInBulk)
            copyRecordsInBulk(type, counters, input, output, markers, progress);
        if (input.atEnd())
            break;
        const std::string_view line = readCountedLine(counters, input, progress);
        switch (classify(line, type, markers, input.bufferAhead())) {
        case LineKind::fileRecord:
            output.writeLine(line);
            break;
        case LineKind::areaHeader:
            writeAreaBlock(output, line);
            progress.beforeAreaDone();
            ++counters.areasDone;
            break;
        case LineKind::dropped:
            break;
        }
    }
}
