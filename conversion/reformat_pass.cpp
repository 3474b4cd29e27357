#include "conversion/reformat_pass.h"

#include <algorithm>

#include "conversion/converted_line.h"
#include "conversion/intermediate_lines.h"
#include "conversion/rich_passes.h"
#include "services/text/text_rules.h"

namespace {

// Write the converted form of one intermediate-file line and say what the
// line was. A file record is built in place where the file's buffer has room
// for the longest it can be, else in a room of its own and written by its
// parts; its length is checked before anything is written.
IntermediateLine writeConvertedLine(std::string_view line, const ListingType& type, const IntermediateMarks& marks,
                                    TextFile::Writer& output)
{
    char* const room = output.lineRoom(roomToConvert(line.size()));
    NameRoom ownRoom;
    const auto [kind, head, description] = convertLine(line, type, marks, room != nullptr ? room : ownRoom.data());
    if (kind != IntermediateLine::fileRecord) {
        output.writeLine(head);
        return kind;
    }
    checkJoinedLength({head, recordSeparator, description});
    if (room == nullptr) {
        output.writeLine({head, recordSeparator, description});
        return kind;
    }
    char* const descriptionRoom = std::copy(recordSeparator.begin(), recordSeparator.end(), room + head.size());
    const char* const end = std::copy(description.begin(), description.end(), descriptionRoom);
    output.writeLineInRoom(static_cast<std::size_t>(end - room));
    return kind;
}

} // namespace

void convertIntermediateLines(const ListingType& type, ConversionCounters& counters, TextFile::Reader input,
                              TextFile::Writer output, ProgressHook progress)
{
    if (type.layout) {
        convertRichIntermediateLines(*type.layout, counters, input, output, progress);
        return;
    }
    const IntermediateMarks marks;
    while (!input.atEnd()) {
        ++counters.recordsRead;
        ++counters.recordsConverted;
        progress.beforeLine();
        switch (writeConvertedLine(input.readLine(), type, marks, output)) {
        case IntermediateLine::fileRecord:
            ++counters.recordsWritten;
            break;
        case IntermediateLine::areaHeader:
            progress.beforeAreaDone();
            ++counters.areasDone;
            break;
        case IntermediateLine::rule:
            break;
        }
    }
}

void closeReformatFiles(TextFile& files, const ReformatFiles& opened, const CompanionNames& names,
                        const ConversionCounters& counters, const BeforePlacing& beforePlacing)
{
    files.closeFile(opened.input);
    if (beforePlacing)
        beforePlacing(counters);
    files.closeFile(opened.output);
    files.deleteFile(names.intermediate);
}

void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files,
                     const CompanionNames& names, ProgressHook progress, const BeforePlacing& beforePlacing)
{
    const FileHandle input = files.openForReading(names.intermediate);
    const ReformatFiles opened{input, files.openForReplacing(names.converted)};
    convertIntermediateLines(type, counters, files.reader(opened.input), files.writer(opened.output), progress);
    closeReformatFiles(files, opened, names, counters, beforePlacing);
}
