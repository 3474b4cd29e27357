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

// The first line-format byte among the candidates of the block at from (bit
// i for the byte at from + i), or null; mostly the first is the CR.
const char* firstLineFormatByteAmong(const char* from, std::uint32_t candidates)
{
    for (; candidates != 0; candidates &= candidates - 1)
        if (const char* place = from + std::countr_zero(candidates); isLineFormatByte(*place))
            return place;
    return nullptr;
}

const char* scanByteByByte(const char* from, const char* to)
{
    return std::find_if(from, to, isLineFormatByte);
}

// One bit per byte of the block that may be a line-format byte.
std::uint32_t candidatesIn(ByteBlock block)
{
    const ByteBlock below = block < candidateLimit;
    return bitsOfMarks(below);
}

// A block is tested with one comparison; only its candidates are looked at
// one by one. The last block ends at to and may overlap the one before it,
// whose bytes are known to be ordinary. Steps of four such blocks were
// tried: with lines of 40 to 80 bytes they cost more than they save.
const char* scanIn16ByteBlocks(const char* from, const char* to)
{
    if (static_cast<std::size_t>(to - from) < byteBlockSize)
        return scanByteByByte(from, to);
    const char* const lastBlock = to - byteBlockSize;
    for (;; from = std::min(from + byteBlockSize, lastBlock)) {
        if (const char* found = firstLineFormatByteAmong(from, candidatesIn(loadBlock(from))))
            return found;
        if (from == lastBlock)
            return to;
    }
}

#if defined(ZORLX_SSE2_BYTE_BLOCKS)

// One bit per byte of the 32 bytes at from that may be a line-format byte.
ZORLX_AVX2_BLOCKS_TARGET std::uint64_t candidatesIn32Bytes(const char* from)
{
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i below = _mm256_cmpeq_epi8(_mm256_min_epu8(block, _mm256_set1_epi8(candidateLimit - 1)), block);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(below));
}

// The same in steps of 128 bytes, longer than nearly every line, so that
// whether a step holds the line's end is always guessed right; the place of
// the first candidate in the step is counted without a branch. The rest,
// shorter than a step, goes 32 bytes at a time.
ZORLX_AVX2_BLOCKS_TARGET const char* scanIn128ByteSteps(const char* from, const char* to)
{
    constexpr std::ptrdiff_t stepSize = 128;
    while (to - from >= stepSize) {
        const std::uint64_t front = candidatesIn32Bytes(from) | candidatesIn32Bytes(from + 32) << 32;
        const std::uint64_t back = candidatesIn32Bytes(from + 64) | candidatesIn32Bytes(from + 96) << 32;
        // tzcnt gives 64 for no bit at all, where countr_zero would branch.
        const std::uint64_t inBackMask = -static_cast<std::uint64_t>(front == 0);
        const auto first = static_cast<std::ptrdiff_t>(_tzcnt_u64(front) + (_tzcnt_u64(back) & inBackMask));
        if (first == stepSize) {
            from += stepSize;
        } else if (isLineFormatByte(from[first])) {
            return from + first;
        } else {
            from += first + 1;
        }
    }
    constexpr std::ptrdiff_t blockSize = 32;
    if (to - from < blockSize)
        return scanIn16ByteBlocks(from, to);
    const char* const lastBlock = to - blockSize;
    for (;; from = std::min(from + blockSize, lastBlock)) {
        if (const char* found = firstLineFormatByteAmong(from, static_cast<std::uint32_t>(candidatesIn32Bytes(from))))
            return found;
        if (from == lastBlock)
            return to;
    }
}

constexpr LineFormatScan avx2Scan = scanIn128ByteSteps;
#else
constexpr LineFormatScan avx2Scan = nullptr;
#endif

const LineFormatScan widestScan = lineFormatScans().back();

} // namespace

std::span<const LineFormatScan> lineFormatScans()
{
    static const std::vector<LineFormatScan> scans =
        searchVersionsOfThisMachine<LineFormatScan>({scanByteByByte, scanIn16ByteBlocks}, avx2Scan);
    return scans;
}

const char* nextLineFormatByte(const char* from, const char* to)
{
    return widestScan(from, to);
}
