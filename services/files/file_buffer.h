#pragma once

#include <cstddef>
#include <memory>
#include <new>

// The buffer every open text file reads or writes through, a transfer to or
// from the host per buffer. Measured with bench/text_file_bench.cpp: reading
// and writing a listing levels off from this size on.
inline constexpr std::size_t fileBufferSize = 64 * 1024;

// A transfer buffer starts on a page boundary: a copy from the page cache
// into a buffer that starts a few bytes past one runs several times slower on
// some processors, and the allocator places large blocks just there.
inline constexpr std::align_val_t fileBufferAlignment{4096};

struct FileBufferRelease {
    void operator()(char* bytes) const { ::operator delete(bytes, fileBufferAlignment); }
};

using FileBuffer = std::unique_ptr<char[], FileBufferRelease>;

inline FileBuffer makeFileBuffer(std::size_t size)
{
    return FileBuffer(static_cast<char*>(::operator new(size, fileBufferAlignment)));
}
