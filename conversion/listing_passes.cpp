#include "conversion/listing_passes.h"

#include "conversion/intermediate_lines.h"
#include "services/flow/error_code.h"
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

// Consecutive file records that end in CR LF lie one after another in the
// reader's buffer just as the intermediate file takes them, so a run of them
// is written with one copy.
class RecordRun {
public:
    explicit RecordRun(TextFile::Writer& output) : output_(output) {}

    void add(std::string_view line, std::string_view ending)
    {
        if (ending != TextFile::Writer::lineEnd) {
            write();
            output_.writeLine(line);
            return;
        }
        if (line.data() != end_) {
            write();
            start_ = line.data();
        }
        end_ = ending.data() + ending.size();
    }

    void write()
    {
        if (start_ != end_)
            output_.writeLines({start_, static_cast<std::size_t>(end_ - start_)});
        start_ = end_ = nullptr;
    }

private:
    TextFile::Writer& output_;
    const char* start_ = nullptr;
    const char* end_ = nullptr;
};

// Up to the progress's next check, copy the file records ahead and drop the
// other lines without the marker; a line that may be an area header is left
// to be read on its own.
void copyRecordsInBulk(const ListingType& type, ConversionCounters& counters, TextFile::Reader& input,
                       TextFile::Writer& output, ProgressHook& progress)
{
    const bool headersPossible = type.markerLength != 0 && !type.marker.empty();
    RecordRun run(output);
    const std::size_t read =
        input.readLinesInPlace(linesAllowed(progress), [&](std::string_view line, std::string_view ending) {
            if (isFileRecord(line, type)) {
                run.add(line, ending);
                return true;
            }
            return !headersPossible || !input.lineHolds(line, type.marker);
        });
    run.write();
    countLinesPassed(counters, progress, read);
}

// The marker is compared with the markerLength characters from every
// position of the line, a cut near the end being shorter. So a length equal to
// the marker's finds it anywhere (holds says whether the line holds it), a
// greater one only at the line's end (where the cut is as short as the
// marker), and a smaller one never.
template <typename Holds>
bool markerIn(std::string_view line, const ListingType& type, Holds holds)
{
    if (line.empty())
        return false;
    if (type.markerLength < 0) // a cut of negative length
        raiseFailure(ErrorCode::illegalFunctionCall);
    const auto length = static_cast<std::size_t>(type.markerLength);
    const std::string_view marker = type.marker;
    if (length == marker.size())
        return holds(line, marker);
    return length > marker.size() && !marker.empty() && line.ends_with(marker);
}

// containsMarker for the line just read, with the reader's search for the
// marker over its buffer.
bool lineReadHoldsMarker(TextFile::Reader& input, std::string_view line, const ListingType& type)
{
    return markerIn(line, type,
                    [&input](std::string_view text, std::string_view part) { return input.lineHolds(text, part); });
}

} // namespace

std::string_view readCountedLine(ConversionCounters& counters, TextFile::Reader& input, ProgressHook& progress)
{
    ++counters.recordsRead;
    progress.beforeLine();
    return input.readLine();
}

void writeAreaBlock(TextFile::Writer& output, std::string_view header)
{
    output.writeLine(ruleLine());
    checkJoinedLength({areaFlag(), header});
    output.writeLine({areaFlag(), header});
    output.writeLine(ruleLine());
}

bool containsMarker(std::string_view line, const ListingType& type)
{
    return markerIn(line, type, holdsText);
}

void countAreas(const ListingType& type, ConversionCounters& counters, TextFile& files, PassFiles& pass,
                std::string_view enteredPath, ProgressHook progress)
{
    TextFile::Reader input = files.reader(pass.input);
    // A line without the marker holds no area, whatever the marker length;
    // such lines are counted in bulk.
    const bool countInBulk = type.markerLength >= 0 && !type.marker.empty();
    for (;;) {
        if (countInBulk)
            countLinesPassed(counters, progress, input.passLinesWithout(type.marker, linesAllowed(progress)));
        if (input.atEnd())
            break;
        if (lineReadHoldsMarker(input, readCountedLine(counters, input, progress), type)) {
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
    TextFile::Reader input = files.reader(pass.input);
    TextFile::Writer output = files.writer(pass.output);
    progress.beforeLine();
    // With a marker length and a dot column that cannot fail, the lines
    // between two checks go in bulk.
    const bool copyInBulk = type.markerLength >= 0 && type.dotColumn >= 2;
    for (;;) {
        if (copyInBulk)
            copyRecordsInBulk(type, counters, input, output, progress);
        if (input.atEnd())
            break;
        const std::string_view line = readCountedLine(counters, input, progress);
        // The marker scan comes first; a line that is also a file record is
        // written as one, without an area block.
        const bool areaHeader = type.markerLength != 0 && lineReadHoldsMarker(input, line, type);
        if (isFileRecord(line, type)) {
            output.writeLine(line);
        } else if (areaHeader) {
            writeAreaBlock(output, line);
            progress.beforeAreaDone();
            counters.areasDone += 1;
        }
    }
    files.closeFile(pass.input);
    files.closeFile(pass.output);
}
