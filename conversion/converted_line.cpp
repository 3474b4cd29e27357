#include "conversion/converted_line.h"

#include <bit>
#include <cstdint>

#include "services/text/byte_block.h"

namespace {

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
        return compactByteByByte({field, nameFieldLength}, room);
    // The bits kept are the lowest ones: their count is that of the ones below
    // the first bit clear.
    const auto nameLength = static_cast<std::size_t>(std::countr_one(nameKept));
    putBytesOfWord(name, room);
    putBytesOfWord(extension, room + nameLength);
    return {room, nameLength + static_cast<std::size_t>(std::countr_one(extensionKept))};
}

} // namespace

std::string_view compactNameInto(std::string_view field, char* room)
{
    if (field.size() == nameFieldLength)
        return compactWholeField(field.data(), room);
    return compactByteByByte(field, room);
}
