#include "conversion/reformat_pass.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "conversion/intermediate_lines.h"
#include "services/text/byte_block.h"
#include "services/text/text_rules.h"

namespace {

constexpr std::string_view nameSeparator = " ";

// Every byte is copied and only a non-blank one kept: names vary too much for
// a branch on each byte to be guessed right.
std::string_view compactByteByByte(std::string_view field, char* room)
{
    std::size_t kept = 0;
    for (char byte : field) {
        room[kept] = byte;
        kept += byte != ' ' ? 1 : 0;
    }
    return {room, kept};
}

// One bit for each byte of the word that is not a blank, bit i for byte i:
// the top bit of a byte is set after the sum when the byte differs from a
// blank in its low seven bits, and kept by the or when in its top bit.
unsigned nonBlankBits(std::uint64_t word)
{
    constexpr std::uint64_t lowBits = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t blanksZero = word ^ 0x2020202020202020;
    return topBitsOfBytes(((blanksZero & lowBits) + lowBits) | blanksZero);
}

// Whether the bits set, if any, are the lowest ones: blanks only at the end.
bool lowestBitsOnly(unsigned bits)
{
    return (bits & (bits + 1)) == 0;
}

// A whole name field: nearly always a name and an extension, each with its
// blanks only behind it ("README  .TXT"), which take a word each; any other
// field goes byte by byte.
std::string_view compactWholeField(const char* field, char* room)
{
    const std::uint64_t name = wordOfBytes(field, 8);
    const std::uint64_t extension = wordOfBytes(field + 8, 4);
    const unsigned nameKept = nonBlankBits(name);
    const unsigned extensionKept = nonBlankBits(extension) & 0x0F;
    if (!lowestBitsOnly(nameKept) || !lowestBitsOnly(extensionKept))
        return compactByteByByte({field, ReformattedRecord::nameFieldLength}, room);
    // The bits kept are the lowest ones: their count is that of the ones below
    // the first bit clear.
    const auto nameLength = static_cast<std::size_t>(std::countr_one(nameKept));
    putBytesOfWord(name, room);
    putBytesOfWord(extension, room + nameLength);
    return {room, nameLength + static_cast<std::size_t>(std::countr_one(extensionKept))};
}

// Write a file record once the line is known to be short enough: built in
// place where the file's buffer has room for the longest it can be, else in
// a room of its own and written by its parts.
void writeReformattedRecord(std::string_view line, const ListingType& type, TextFile::Writer& output)
{
    char* const room = output.lineRoom(ReformattedRecord::nameRoomSize + nameSeparator.size() + line.size());
    ReformattedRecord::NameRoom ownRoom;
    const auto [name, description] = reformatRecord(line, type, room != nullptr ? room : ownRoom.data());
    checkJoinedLength({name, nameSeparator, description});
    if (room == nullptr) {
        output.writeLine({name, nameSeparator, description});
        return;
    }
    char* const descriptionRoom = std::copy(nameSeparator.begin(), nameSeparator.end(), room + name.size());
    const char* const end = std::copy(description.begin(), description.end(), descriptionRoom);
    output.writeLineInRoom(static_cast<std::size_t>(end - room));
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

ReformattedRecord reformatRecord(std::string_view line, const ListingType& type, char* nameRoom)
{
    const std::string_view name =
        compactNameInto(midPart(line, type.nameColumn, ReformattedRecord::nameFieldLength), nameRoom);
    return {name, trimLeading(midPart(line, type.descriptionColumn, static_cast<int>(line.size())))};
}

std::string_view reformattedRecord(std::string_view line, const ListingType& type, Text& recordLine)
{
    ReformattedRecord::NameRoom room;
    const auto [name, description] = reformatRecord(line, type, room.data());
    return joinInto(recordLine, {name, nameSeparator, description});
}

Text compactName(std::string_view field)
{
    ReformattedRecord::NameRoom room;
    return Text(compactNameInto(field, room.data()));
}

std::string_view compactNameInto(std::string_view field, char* room)
{
    if (field.size() == ReformattedRecord::nameFieldLength)
        return compactWholeField(field.data(), room);
    return compactByteByByte(field, room);
}

void convertIntermediateLines(const ListingType& type, ConversionCounters& counters, TextFile::Reader input,
                              TextFile::Writer output, ProgressHook progress)
{
    const IntermediateMarks marks;
    while (!input.atEnd()) {
        ++counters.recordsRead;
        ++counters.recordsConverted;
        progress.beforeLine();
        convertLine(input.readLine(), type, marks, counters, output, progress);
    }
}

void closeReformatFiles(TextFile& files, const ReformatFiles& opened, const CompanionNames& names)
{
    files.closeFile(opened.input);
    files.closeFile(opened.output);
    files.deleteFile(names.intermediate);
}

void reformatListing(const ListingType& type, ConversionCounters& counters, TextFile& files,
                     const CompanionNames& names, ProgressHook progress)
{
    const FileHandle input = files.openForReading(names.intermediate);
    const ReformatFiles opened{input, files.openForReplacing(names.converted)};
    convertIntermediateLines(type, counters, files.reader(opened.input), files.writer(opened.output), progress);
    closeReformatFiles(files, opened, names);
}
