#include "conversion/reformat_pass.h"

#include <algorithm>

#include "conversion/intermediate_lines.h"
#include "services/text/text_rules.h"

namespace {

constexpr int nameFieldLength = 12;
constexpr std::string_view nameSeparator = " ";

// A file record as the converted listing holds it: the compacted name field,
// one blank and the description without its leading blanks. The name field is
// taken first, so a bad name column fails before a bad description column.
std::string_view reformattedRecord(std::string_view line, const ListingType& type, Text& recordLine)
{
    const Text name = compactName(midPart(line, type.nameColumn, nameFieldLength));
    const std::string_view description =
        trimLeading(midPart(line, type.descriptionColumn, static_cast<int>(line.size())));
    return joinInto(recordLine, {name, nameSeparator, description});
}

// Write the converted form of one intermediate-file line: rule lines as they
// are, area headers without their flag, file records reformatted. The first
// test that holds decides.
void convertLine(std::string_view line, const ListingType& type, ConversionCounters& counters, TextFile& files,
                 FileHandle output, Text& recordLine, ProgressHook& progress)
{
    const int length = static_cast<int>(line.size());
    if (leftPart(line, static_cast<int>(ruleLine().size())) == ruleLine()) {
        files.writeLine(output, line);
    } else if (leftPart(line, 1) == areaFlag()) {
        files.writeLine(output, rightPart(line, length - 1));
        progress.beforeAreaDone();
        counters.areasDone += 1;
    } else {
        files.writeLine(output, reformattedRecord(line, type, recordLine));
    }
}

} // namespace

Text compactName(std::string_view field)
{
    Text compacted(field);
    compacted.erase(std::remove(compacted.begin(), compacted.end(), ' '), compacted.end());
    return compacted;
}

void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files,
                     const CompanionNames& names, ProgressHook progress)
{
    const FileHandle input = files.openForReading(names.intermediate);
    const FileHandle output = files.openForWriting(names.converted);
    Text recordLine;
    while (!files.atEnd(input)) {
        ++counters.recordsRead;
        ++counters.recordsConverted;
        progress.beforeLine();
        convertLine(files.readLine(input), type, counters, files, output, recordLine, progress);
    }
    files.closeFile(input);
    files.closeFile(output);
    files.deleteFile(names.intermediate);
}
