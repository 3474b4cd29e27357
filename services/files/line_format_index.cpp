#include "services/files/line_format_index.h"

#include <algorithm>
#include <vector>

#include "services/text/byte_block.h"

namespace {

bool isLineFormatByte(char byte)
{
    return byte == '\r' || byte == '\n' || byte == 0 || byte == 26;
}

// The marks of the bytes from `first` on, up to count, byte by byte into
// words already 0.
void markByteByByte(const char* bytes, std::size_t first, std::size_t count, std::uint64_t* marks)
{
    for (std::size_t place = first; place < count; ++place)
        if (isLineFormatByte(bytes[place]))
            marks[place / marksPerWord] |= std::uint64_t{1} << (place % marksPerWord);
}

void markEveryByte(const char* bytes, std::size_t count, std::uint64_t* marks)
{
    std::fill_n(marks, count / marksPerWord + 1, 0);
    markByteByByte(bytes, 0, count, marks);
}

// The bytes after the whole words, one by one into the last word.
void markTail(const char* bytes, std::size_t count, std::uint64_t* marks)
{
    const std::size_t wholeWords = count / marksPerWord;
    marks[wholeWords] = 0;
    markByteByByte(bytes, wholeWords * marksPerWord, count, marks);
}

std::uint32_t marksOfBlock(const char* from)
{
    const ByteBlock block = loadBlock(from);
    return bitsOfMarks(bytesEqualTo(block, '\r') | bytesEqualTo(block, '\n') | bytesEqualTo(block, 0) |
                       bytesEqualTo(block, 26));
}

void markIn16ByteBlocks(const char* bytes, std::size_t count, std::uint64_t* marks)
{
    for (std::size_t word = 0; word < count / marksPerWord; ++word) {
        const char* const from = bytes + word * marksPerWord;
        marks[word] = 0;
        for (std::size_t block = 0; block < marksPerWord / byteBlockSize; ++block)
            marks[word] |= std::uint64_t{marksOfBlock(from + block * byteBlockSize)} << (block * byteBlockSize);
    }
    markTail(bytes, count, marks);
}

#if defined(ZORLX_SSE2_BYTE_BLOCKS)

// The line-format bytes 0, 10, 13 and 26 have each a place of their own in
// a table of sixteen under half their value (0, 5, 6 and 13); a byte is one
// of them when the table holds it at that place. Every other place holds 0,
// which only the byte 0 could match, and it looks at place 0.
ZORLX_AVX2_BLOCKS_TARGET std::uint64_t marksOf32Bytes(const char* from)
{
    const __m256i table = _mm256_setr_epi8(0, 0, 0, 0, 0, '\n', '\r', 0, 0, 0, 0, 0, 0, 26, 0, 0, //
                                           0, 0, 0, 0, 0, '\n', '\r', 0, 0, 0, 0, 0, 0, 26, 0, 0);
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i places = _mm256_and_si256(_mm256_srli_epi16(block, 1), _mm256_set1_epi8(0x0F));
    const __m256i marked = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, places), block);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(marked));
}

ZORLX_AVX2_BLOCKS_TARGET void markIn32ByteBlocks(const char* bytes, std::size_t count, std::uint64_t* marks)
{
    for (std::size_t word = 0; word < count / marksPerWord; ++word) {
        const char* const from = bytes + word * marksPerWord;
        marks[word] = marksOf32Bytes(from) | marksOf32Bytes(from + 32) << 32;
    }
    markTail(bytes, count, marks);
}

constexpr LineFormatMarking avx2Marking = markIn32ByteBlocks;
#else
constexpr LineFormatMarking avx2Marking = nullptr;
#endif

const LineFormatMarking widestMarking = lineFormatMarkings().back();

} // namespace

std::span<const LineFormatMarking> lineFormatMarkings()
{
    static const std::vector<LineFormatMarking> markings =
        searchVersionsOfThisMachine<LineFormatMarking>({markEveryByte, markIn16ByteBlocks}, avx2Marking);
    return markings;
}

void markLineFormatBytes(const char* bytes, std::size_t count, std::uint64_t* marks)
{
    widestMarking(bytes, count, marks);
}
