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

// Mostly small buffers, where the boundaries are; sometimes large ones.
std::size_t bufferSizeFrom(std::uint8_t choice)
{
    constexpr std::uint8_t firstLarge = 0xF0;
    return choice < firstLarge ? 1 + choice % 48 : (choice - firstLarge + 1) * std::size_t{4096};
}

// Mostly the body up to four times; with the top bits set, often enough that
// a line of a hundred bytes goes past the longest text.
bool longLinesFrom(std::uint8_t choice)
{
    return (choice & 0xF0) == 0xF0;
}

int copiesFrom(std::uint8_t choice)
{
    return longLinesFrom(choice) ? 330 : 1 + (choice & 0x03);
}

// Long lines are read through buffers of 512 bytes or more, so that the
// run stays quick: their limit is checked the same way at every size.
std::size_t bufferSizeFor(std::size_t chosen, std::uint8_t asking)
{
    constexpr std::size_t smallestForLongLines = 512;
    return longLinesFrom(asking) ? std::max(chosen, smallestForLongLines) : chosen;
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
    const std::size_t chosenSize = bufferSizeFrom(input.byte());
    const std::uint8_t asking = input.byte();
    const std::size_t bufferSize = bufferSizeFor(chosenSize, asking);
    const bool testEndBeforeEachLine = (asking & 0x04) != 0;
    std::string body;
    for (int copy = copiesFrom(asking); copy > 0; --copy)
        body += input.rest();

    LineReader reader(fileHolding(body), bufferSize);
    std::size_t lineNumber = 0;
    for (const std::string& expected : linesOf(body)) {
        if (testEndBeforeEachLine) {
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
