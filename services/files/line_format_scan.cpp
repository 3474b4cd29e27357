#include "services/files/line_format_scan.h"

#include <algorithm>

#include "services/text/byte_block.h"

namespace {

bool isLineFormatByte(char byte)
{
    return byte == '\r' || byte == '\n' || byte == 0 || byte == 26;
}

std::uint32_t lineFormatBytesIn(ByteBlock block)
{
    return bitsOfMarks(bytesEqualTo(block, '\r') | bytesEqualTo(block, '\n') | bytesEqualTo(block, 0) |
                       bytesEqualTo(block, 26));
}

} // namespace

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
        if (const std::uint32_t found = lineFormatBytesIn(loadBlock(from)); found != 0)
            return from + std::countr_zero(found);
        if (from == lastBlock)
            return to;
    }
}
