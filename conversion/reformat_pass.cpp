#include "conversion/reformat_pass.h"

#include <algorithm>
#include <utility>

#include "conversion/intermediate_lines.h"
#include "services/text/text_rules.h"

namespace {

constexpr std::string_view nameSeparator = " ";

// Every byte is copied and only a non-blank one kept: names vary too much for
// a branch on each byte to be guessed right.
void keepUnlessBlank(char byte, char* room, std::size_t& kept)
{
    room[kept] = byte;
    kept += byte != ' ' ? 1 : 0;
}

// A whole name field, nearly every record's, laid out straight.
template <std::size_t... Places>
std::size_t compactWholeField(const char* field, char* room, std::index_sequence<Places...>)
{
    std::size_t kept = 0;
    (keepUnlessBlank(field[Places], room, kept), ...);
    return kept;
}

// Write a file record straight into the file's buffer once the line is known
// to be short enough.
void writeReformattedRecord(std::string_view line, const ListingType& type, TextFile::Writer& output)
{
    ReformattedRecord::NameRoom room;
    const auto [name, description] = reformatRecord(line, type, room);
    checkJoinedLength({name, nameSeparator, description});
    output.writeLine({name, nameSeparator, description});
}

// Write the converted form of one intermediate-file line: rule lines as they
// are, area headers without their flag, file records reformatted.
void convertLine(std::string_view line, const ListingType& type, const IntermediateMarks& marks,
                 ConversionCounters& counters, TextFile::Writer& output, ProgressHook& progress)
{
    switch (marks.kindOf(line)) {
    case IntermediateLine::rule:
        output.writeLine(line);
        break;
    case IntermediateLine::areaHeader:
        output.writeLine(line.substr(marks.flag.size()));
        progress.beforeAreaDone();
        counters.areasDone += 1;
        break;
    case IntermediateLine::fileRecord:
        writeReformattedRecord(line, type, output);
        break;
    }
}

} // namespace

ReformattedRecord reformatRecord(std::string_view line, const ListingType& type, ReformattedRecord::NameRoom& room)
{
    const std::string_view name =
        compactNameInto(midPart(line, type.nameColumn, ReformattedRecord::nameFieldLength), room.data());
    return {name, trimLeading(midPart(line, type.descriptionColumn, static_cast<int>(line.size())))};
}

std::string_view reformattedRecord(std::string_view line, const ListingType& type, Text& recordLine)
{
    ReformattedRecord::NameRoom room;
    const auto [name, description] = reformatRecord(line, type, room);
    return joinInto(recordLine, {name, nameSeparator, description});
}

Text compactName(std::string_view field)
{
    Text compacted(field.size(), '\0');
    compacted.resize(compactNameInto(field, compacted.data()).size());
    return compacted;
}

std::string_view compactNameInto(std::string_view field, char* room)
{
    constexpr auto wholeField = std::make_index_sequence<ReformattedRecord::nameFieldLength>();
    if (field.size() == wholeField.size())
        return {room, compactWholeField(field.data(), room, wholeField)};
    std::size_t kept = 0;
    for (char byte : field)
        keepUnlessBlank(byte, room, kept);
    return {room, kept};
}

void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files,
                     const CompanionNames& names, ProgressHook progress)
{
    const FileHandle inputFile = files.openForReading(names.intermediate);
    const FileHandle outputFile = files.openForReplacing(names.converted);
    TextFile::Reader input = files.reader(inputFile);
    TextFile::Writer output = files.writer(outputFile);
    const IntermediateMarks marks;
    while (!input.atEnd()) {
        ++counters.recordsRead;
        ++counters.recordsConverted;
        progress.beforeLine();
        convertLine(input.readLine(), type, marks, counters, output, progress);
    }
    files.closeFile(inputFile);
    files.closeFile(outputFile);
    files.deleteFile(names.intermediate);
}
