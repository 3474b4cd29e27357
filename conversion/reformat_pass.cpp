#include "conversion/reformat_pass.h"

#include <algorithm>
#include <array>

#include "conversion/intermediate_lines.h"
#include "services/text/text_rules.h"

namespace {

constexpr int nameFieldLength = 12;
constexpr std::string_view nameSeparator = " ";

// Write a file record as the converted listing holds it: the compacted name
// field, one blank and the description without its leading blanks, straight
// into the file's buffer once the line is known to be short enough. The name
// field is taken first, so a bad name column fails before a bad description
// column.
void writeReformattedRecord(std::string_view line, const ListingType& type, TextFile::Writer& output)
{
    std::array<char, nameFieldLength> room;
    const std::string_view name = compactNameInto(midPart(line, type.nameColumn, nameFieldLength), room.data());
    const std::string_view description =
        trimLeading(midPart(line, type.descriptionColumn, static_cast<int>(line.size())));
    checkJoinedLength({name, nameSeparator, description});
    output.writeLine({name, nameSeparator, description});
}

// Write the converted form of one intermediate-file line: rule lines as they
// are, area headers without their flag, file records reformatted. The first
// test that holds decides.
void convertLine(std::string_view line, const ListingType& type, ConversionCounters& counters,
                 TextFile::Writer& output, ProgressHook& progress)
{
    const int length = static_cast<int>(line.size());
    if (leftPart(line, static_cast<int>(ruleLine().size())) == ruleLine()) {
        output.writeLine(line);
    } else if (leftPart(line, 1) == areaFlag()) {
        output.writeLine(rightPart(line, length - 1));
        progress.beforeAreaDone();
        counters.areasDone += 1;
    } else {
        writeReformattedRecord(line, type, output);
    }
}

} // namespace

Text compactName(std::string_view field)
{
    Text compacted(field.size(), '\0');
    compacted.resize(compactNameInto(field, compacted.data()).size());
    return compacted;
}

std::string_view compactNameInto(std::string_view field, char* room)
{
    char* const end = std::remove_copy(field.begin(), field.end(), room, ' ');
    return {room, static_cast<std::size_t>(end - room)};
}

void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files,
                     const CompanionNames& names, ProgressHook progress)
{
    const FileHandle inputFile = files.openForReading(names.intermediate);
    const FileHandle outputFile = files.openForWriting(names.converted);
    TextFile::Reader input = files.reader(inputFile);
    TextFile::Writer output = files.writer(outputFile);
    while (!input.atEnd()) {
        ++counters.recordsRead;
        ++counters.recordsConverted;
        progress.beforeLine();
        convertLine(input.readLine(), type, counters, output, progress);
    }
    files.closeFile(inputFile);
    files.closeFile(outputFile);
    files.deleteFile(names.intermediate);
}
