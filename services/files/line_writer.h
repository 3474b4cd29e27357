#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>

// Lines in the written form, each text followed by CR LF, collected in one
// reused buffer and handed to the host file a full buffer at a time.
//
// The host's refusal of a transfer comes back as its error number (0 when all
// went well) rather than as a failure, since a file closed on the way out of
// the program has no one left to report it to.
class LineWriter {
public:
    LineWriter(int descriptor, std::size_t bufferSize);

    int writeLine(std::string_view text) { return writeLine({text}); }
    // One line of the parts, one after another.
    int writeLine(std::initializer_list<std::string_view> parts);

    // Hand what is waiting to the file.
    int writeWaiting();

private:
    int append(std::string_view bytes);

    int descriptor_;
    std::size_t bufferSize_;
    std::unique_ptr<char[]> buffer_;
    std::size_t waiting_ = 0;
};
