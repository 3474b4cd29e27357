#include "services/files/line_format_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "services/text/byte_block.h"

namespace {

constexpr std::size_t blocksPerStep = 4;
constexpr std::size_t stepSize = blocksPerStep * byteBlockSize;
// Every byte the line format gives a rule of its own lies below this, and
// few other bytes of a listing do.
constexpr std::uint8_t candidateLimit = 27;

bool isLineFormatByte(char byte)
{
    return byte == '\r' || byte == '\n' || byte == 0 || byte == 26;
}

std::uint32_t lineFormatBytesIn(ByteBlock block)
{
    return bitsOfMarks(bytesEqualTo(block, '\r') | bytesEqualTo(block, '\n') | bytesEqualTo(block, 0) |
                       bytesEqualTo(block, 26));
}

// One bit per byte of the step that may be a line-format byte, bit i for the
// byte at offset i.
std::uint64_t candidatesInStep(const char* from)
{
    std::uint64_t candidates = 0;
    for (std::size_t block = 0; block < blocksPerStep; ++block) {
        const ByteBlock bytes = loadBlock(from + block * byteBlockSize);
        const ByteBlock below = bytes < candidateLimit;
        candidates |= static_cast<std::uint64_t>(bitsOfMarks(below)) << (block * byteBlockSize);
    }
    return candidates;
}

// The same search for fewer bytes than a step, a block at a time.
const char* nextInTail(const char* from, const char* to)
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
        if (const std::uint32_t found = lineFormatBytesIn(loadBlock(from)); found != 0)
            return from + std::countr_zero(found);
        if (from == lastBlock)
            return to;
    }
}

} // namespace

// A step of 64 bytes is tested with one comparison per block; only its
// candidates are looked at one by one, and mostly the first is the CR.
const char* nextLineFormatByte(const char* from, const char* to)
{
    for (; static_cast<std::size_t>(to - from) >= stepSize; from += stepSize)
        for (std::uint64_t candidates = candidatesInStep(from); candidates != 0; candidates &= candidates - 1)
            if (const char* place = from + std::countr_zero(candidates); isLineFormatByte(*place))
                return place;
    return nextInTail(from, to);
}
