#pragma once

#include <cstddef>

// The buffer every open text file reads or writes through, a transfer to or
// from the host per buffer. Measured with bench/text_file_bench.cpp: reading
// and writing a listing levels off from this size on.
inline constexpr std::size_t fileBufferSize = 64 * 1024;
