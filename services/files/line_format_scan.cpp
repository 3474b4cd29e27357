#include "services/files/line_format_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "services/text/byte_block.h"

namespace {

// Every byte the line format gives a rule of its own lies below this, and
// few other bytes of a listing do.
constexpr std::uint8_t candidateLimit = 27;

bool isLineFormatByte(char byte)
{
    return byte == '\r' || byte == '\n' || byte == 0 || byte == 26;
}

// One bit per byte of the block that may be a line-format byte.
std::uint32_t candidatesIn(ByteBlock block)
{
    const ByteBlock below = block < candidateLimit;
    return bitsOfMarks(below);
}

} // namespace

// A block is tested with one comparison; only its candidates are looked at
// one by one, and mostly the first is the CR. Steps of 64 bytes were tried:
// with lines of 40 to 80 bytes they cost more than they save.
const char* nextLineFormatByte(const char* from, const char* to)
{
    const auto length = static_cast<std::size_t>(to - from);
    if (length < byteBlockSize) {
        while (from != to && !isLineFormatByte(*from))
            ++from;
        return from;
    }
    // The last block ends at to and may overlap the one before it, whose
    // bytes are known to be ordinary.
    const char* const lastBlock = to - byteBlockSize;
    for (;; from = std::min(from + byteBlockSize, lastBlock)) {
        for (std::uint32_t candidates = candidatesIn(loadBlock(from)); candidates != 0; candidates &= candidates - 1)
            if (const char* place = from + std::countr_zero(candidates); isLineFormatByte(*place))
                return place;
        if (from == lastBlock)
            return to;
    }
}
