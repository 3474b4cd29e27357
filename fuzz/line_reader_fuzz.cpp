// The line reader against the line format read a byte at a time, with
// buffers from one byte up, so that every line end, dropped byte and end mark
// falls on a buffer boundary somewhere.
//
// Input: a byte choosing the buffer size, a byte choosing how the lines are
// asked for and how often the body is repeated, then the file's body.

#include <algorithm>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "fuzz_input.h"
#include "line_format_model.h"
#include "services/files/line_reader.h"
#include "services/text/text.h"
#include "support/failure_code.h"

namespace {

// How the file is read.
struct Reading {
    std::size_t bufferSize;
    int copies; // of the body, one after the other
    bool endTestedBeforeEachLine;
};

// Mostly small buffers, where the boundaries are, sometimes large ones; the
// body up to four times. With the second byte's top bits set, the body 330
// times, so that a line of a hundred bytes goes past the longest text; such
// runs take buffers of 512 bytes or more to stay quick.
Reading readingFrom(FuzzInput& input)
{
    constexpr std::uint8_t firstLarge = 0xF0;
    constexpr std::size_t smallestForLongLines = 512;
    const std::uint8_t size = input.byte();
    const std::uint8_t asking = input.byte();
    Reading reading{size < firstLarge ? 1 + size % 48 : (size - firstLarge + 1) * std::size_t{4096},
                    1 + (asking & 0x03), (asking & 0x04) != 0};
    if ((asking & 0xF0) == 0xF0) {
        reading.copies = 330;
        reading.bufferSize = std::max(reading.bufferSize, smallestForLongLines);
    }
    return reading;
}

// A file in memory holding exactly the bytes, read from its start.
int fileHolding(const std::string& bytes)
{
    static const int file = ::memfd_create("line_reader_fuzz", MFD_CLOEXEC);
    require(file >= 0, "a file in memory can be made");
    require(::ftruncate(file, 0) == 0 && ::pwrite(file, bytes.data(), bytes.size(), 0) ==
                                             static_cast<ssize_t>(bytes.size()),
            "the body is written");
    require(::lseek(file, 0, SEEK_SET) == 0, "the file is read from its start");
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const Reading reading = readingFrom(input);
    std::string body;
    for (int copy = 0; copy < reading.copies; ++copy)
        body += input.rest();

    LineReader reader(fileHolding(body), reading.bufferSize);
    std::size_t lineNumber = 0;
    for (const std::string& expected : linesOf(body)) {
        if (reading.endTestedBeforeEachLine) {
            require(!reader.atEnd(), "atEnd is false while a line is left");
            if (lineNumber++ % 3 == 0)
                require(!reader.atEnd(), "atEnd consumes nothing");
        }
        if (expected.size() > maxTextLength) {
            require(failureOf([&] { reader.readLine(); }) == ErrorCode::illegalFunctionCall,
                    "a line longer than the longest text fails with 5");
            return 0;
        }
        require(reader.readLine() == expected, "each line reads as the line format gives it");
    }
    require(reader.atEnd(), "atEnd is true after the last line");
    require(failureOf([&] { reader.readLine(); }) == ErrorCode::inputPastEnd, "a read past the end fails with 62");
    require(reader.atEnd(), "the end stays the end");
    return 0;
}
