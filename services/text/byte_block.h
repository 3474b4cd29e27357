#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

// The build option ZORLX_PORTABLE_BYTE_BLOCKS takes the portable code on
// x86-64 as well, so that its tests run there too.
#if defined(__SSE2__) && !defined(ZORLX_PORTABLE_BYTE_BLOCKS)
#define ZORLX_SSE2_BYTE_BLOCKS
#include <immintrin.h>
#endif

// Sixteen bytes compared at once in the compiler's vector type, which becomes
// the machine's vector registers (SSE2 on x86-64, NEON on ARM): the text
// searches look at a block per step instead of a byte.
using ByteBlock = std::uint8_t __attribute__((vector_size(16)));
inline constexpr std::size_t byteBlockSize = sizeof(ByteBlock);

inline ByteBlock loadBlock(const char* from)
{
    ByteBlock block;
    std::memcpy(&block, from, byteBlockSize);
    return block;
}

// Each byte of the block that equals byte becomes 0xFF, every other one 0.
inline ByteBlock bytesEqualTo(ByteBlock block, char byte)
{
    return block == static_cast<std::uint8_t>(byte);
}

// Up to eight bytes as one word, the first byte lowest, on a machine of
// either byte order; the bytes not given are 0.
inline std::uint64_t wordOfBytes(const void* bytes, std::size_t count)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, count);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// The eight bytes of such a word, the lowest first.
inline void putBytesOfWord(std::uint64_t word, void* to)
{
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    std::memcpy(to, &word, sizeof word);
}

// The top bit of each byte of such a word, byte i's as bit i: gathered into
// the top byte of the product, byte i's landing on bit 56 + i.
inline std::uint32_t topBitsOfBytes(std::uint64_t word)
{
    return static_cast<std::uint32_t>(((word & 0x8080808080808080) * 0x0002040810204081) >> 56);
}

// One bit per byte of a block of 0xFF and 0 bytes, bit i for the byte at
// offset i.
inline std::uint32_t bitsOfMarks(ByteBlock marks)
{
#if defined(ZORLX_SSE2_BYTE_BLOCKS)
    return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(marks)));
#else
    const auto* const bytes = reinterpret_cast<const unsigned char*>(&marks);
    return topBitsOfBytes(wordOfBytes(bytes, 8)) | topBitsOfBytes(wordOfBytes(bytes + 8, 8)) << 8;
#endif
}

// Whether the searches may take their versions in 32-byte blocks, built for
// AVX2 beside the portable code and chosen when the machine has it. They
// count bits with BMI1, which the machines with AVX2 have as well.
#define ZORLX_AVX2_BLOCKS_TARGET __attribute__((target("avx2,bmi")))
inline bool machineHasAvx2Blocks()
{
#if defined(ZORLX_SSE2_BYTE_BLOCKS)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
#else
    return false;
#endif
}

// The versions of a search this machine can run, widest last: those every
// machine runs, then the AVX2 one (null in a build without it) where the
// machine has AVX2.
template <typename Search>
std::vector<Search> searchVersionsOfThisMachine(std::initializer_list<Search> everywhere, Search avx2)
{
    std::vector<Search> versions(everywhere);
    if (avx2 != nullptr && machineHasAvx2Blocks())
        versions.push_back(avx2);
    return versions;
}
