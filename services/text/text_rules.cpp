#include "services/text/text_rules.h"

#include <algorithm>
#include <cstring>

#include "services/flow/error_code.h"
#include "services/text/byte_block.h"

namespace {

void requireNonNegative(int count)
{
    if (count < 0)
        refuseCut();
}

} // namespace

void refuseCut()
{
    raiseFailure(ErrorCode::illegalFunctionCall);
}

Text upperCase(std::string_view text)
{
    Text upper(text);
    for (char& byte : upper)
        byte = upperCaseByte(byte);
    return upper;
}

Text repeatChar(int count, int code)
{
    requireNonNegative(count);
    return Text(static_cast<std::size_t>(count), static_cast<char>(code & 0xFF));
}

Text repeatChar(int count, std::string_view text)
{
    requireNonNegative(count);
    if (text.empty())
        raiseFailure(ErrorCode::illegalFunctionCall);
    return Text(static_cast<std::size_t>(count), text.front());
}

Text charText(int code)
{
    if (code < 0 || code > 255)
        raiseFailure(ErrorCode::illegalFunctionCall);
    return Text(1, static_cast<char>(code));
}

namespace {

// The places in the block at start where a part of length last + 1 begins
// with first and ends with final.
std::uint32_t candidateStarts(const char* start, std::size_t last, char first, char final)
{
    return bitsOfMarks(bytesEqualTo(loadBlock(start), first) & bytesEqualTo(loadBlock(start + last), final));
}

// The first of the candidate places (bit i for start + i) where the whole part
// begins, or null.
const char* partAmong(const char* start, std::uint64_t candidates, std::string_view part)
{
    for (; candidates != 0; candidates &= candidates - 1)
        if (const char* place = start + std::countr_zero(candidates);
            std::memcmp(place, part.data(), part.size()) == 0)
            return place;
    return nullptr;
}

std::size_t findTextAtEveryPlace(std::string_view text, std::string_view part)
{
    return text.find(part);
}

// A block of places where the part may start is tested at once on its first
// and last characters; only the few places where both match are compared in
// full. The last block ends at the last place and may overlap the one before.
std::size_t findTextIn16ByteBlocks(std::string_view text, std::string_view part)
{
    if (part.empty() || part.size() > text.size())
        return text.find(part);
    const std::size_t last = part.size() - 1;
    const std::size_t places = text.size() - last;
    if (places < byteBlockSize)
        return text.find(part);
    const char* const lastBlock = text.data() + places - byteBlockSize;
    for (const char* start = text.data();; start = std::min(start + byteBlockSize, lastBlock)) {
        if (const char* found = partAmong(start, candidateStarts(start, last, part.front(), part.back()), part))
            return static_cast<std::size_t>(found - text.data());
        if (start == lastBlock)
            return std::string_view::npos;
    }
}

#if defined(ZORLX_SSE2_BYTE_BLOCKS)

// The places of the 32 at start where a part of length last + 1 begins with
// first and ends with final, one bit each.
ZORLX_AVX2_BLOCKS_TARGET std::uint32_t candidatesIn32Places(const char* start, std::size_t last, __m256i first,
                                                           __m256i final)
{
    const __m256i starts = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(start)), first);
    const __m256i ends = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(start + last)), final);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(starts, ends)));
}

// The same in blocks of 32 places, two blocks a step while there are 64
// places left, since a text searched is mostly long and holds few candidates;
// fewer places go by the 16-byte search.
ZORLX_AVX2_BLOCKS_TARGET std::size_t findTextIn32ByteBlocks(std::string_view text, std::string_view part)
{
    constexpr std::size_t blockSize = 32;
    if (part.empty() || part.size() > text.size() || text.size() - part.size() + 1 < blockSize)
        return findTextIn16ByteBlocks(text, part);
    const std::size_t last = part.size() - 1;
    const __m256i first = _mm256_set1_epi8(part.front());
    const __m256i final = _mm256_set1_epi8(part.back());
    const char* const lastBlock = text.data() + text.size() - last - blockSize;
    const char* start = text.data();
    for (; lastBlock - start >= static_cast<std::ptrdiff_t>(blockSize); start += 2 * blockSize) {
        const std::uint64_t candidates = candidatesIn32Places(start, last, first, final) |
                                         std::uint64_t{candidatesIn32Places(start + blockSize, last, first, final)}
                                             << blockSize;
        if (const char* found = partAmong(start, candidates, part))
            return static_cast<std::size_t>(found - text.data());
    }
    // The last blocks may overlap places already searched.
    for (start = std::min(start, lastBlock);; start = std::min(start + blockSize, lastBlock)) {
        if (const char* found = partAmong(start, candidatesIn32Places(start, last, first, final), part))
            return static_cast<std::size_t>(found - text.data());
        if (start == lastBlock)
            return std::string_view::npos;
    }
}

constexpr TextFind avx2Find = findTextIn32ByteBlocks;
#else
constexpr TextFind avx2Find = nullptr;
#endif

const TextFind widestFind = textFinds().back();

} // namespace

std::span<const TextFind> textFinds()
{
    static const std::vector<TextFind> finds =
        searchVersionsOfThisMachine<TextFind>({findTextAtEveryPlace, findTextIn16ByteBlocks}, avx2Find);
    return finds;
}

bool holdsText(std::string_view text, std::string_view part)
{
    return findText(text, part) != std::string_view::npos;
}

std::size_t findText(std::string_view text, std::string_view part)
{
    return widestFind(text, part);
}

Text joinTexts(std::string_view a, std::string_view b)
{
    Text joined;
    joinInto(joined, {a, b});
    return joined;
}

std::string_view joinInto(Text& buffer, std::initializer_list<std::string_view> parts)
{
    checkJoinedLength(parts);
    buffer.clear();
    for (std::string_view part : parts)
        buffer.append(part);
    return buffer;
}
