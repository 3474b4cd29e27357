#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "services/files/file_buffer.h"
#include "services/files/written_extent.h"

// Lines in the written form, each text followed by CR LF, collected in one
// reused buffer and handed to the host file a full buffer at a time.
//
// The host's refusal of a transfer comes back as its error number (0 when all
// went well) rather than as a failure, since a file closed on the way out of
// the program has no one left to report it to.
class LineWriter {
public:
    static constexpr std::string_view lineEnd = "\r\n";

    LineWriter(int descriptor, std::size_t bufferSize);
    LineWriter(LineWriter&&) noexcept = default;
    LineWriter& operator=(LineWriter&&) = delete;
    ~LineWriter();

    // What a reader following this file on another thread waits on: told of
    // every transfer to the host, and ended when the writer goes.
    std::shared_ptr<WrittenExtent> extentToFollow();

    int writeLine(std::string_view text) { return writeLine({text}); }

    // One line of the parts, one after another. Most lines fit the room left
    // in the buffer whole, line end and all, and are copied there inline.
    int writeLine(std::initializer_list<std::string_view> parts)
    {
        std::size_t length = lineEnd.size();
        for (std::string_view part : parts)
            length += part.size();
        if (length >= bufferSize_ - waiting_)
            return writeLineAcross(parts);
        char* to = &buffer_[waiting_];
        for (std::string_view part : parts)
            to = std::copy(part.begin(), part.end(), to);
        std::copy(lineEnd.begin(), lineEnd.end(), to);
        waiting_ += length;
        return 0;
    }

    // Room at the buffer's end for a line of up to `most` bytes, which the
    // caller builds there and writeLineInRoom then writes; null when the
    // buffer has not that much room left (the caller then writes the line by
    // its parts).
    char* lineRoom(std::size_t most)
    {
        return most + lineEnd.size() < bufferSize_ - waiting_ ? &buffer_[waiting_] : nullptr;
    }
    void writeLineInRoom(std::size_t length)
    {
        std::copy(lineEnd.begin(), lineEnd.end(), &buffer_[waiting_ + length]);
        waiting_ += length + lineEnd.size();
    }

    // Whole lines in the written form, as they stand.
    int writeLines(std::string_view lines)
    {
        if (lines.size() >= bufferSize_ - waiting_)
            return append(lines);
        std::copy(lines.begin(), lines.end(), &buffer_[waiting_]);
        waiting_ += lines.size();
        return 0;
    }

    // Hand what is waiting to the file.
    int writeWaiting();

private:
    int writeLineAcross(std::initializer_list<std::string_view> parts);
    int append(std::string_view bytes);

    int descriptor_;
    std::size_t bufferSize_;
    FileBuffer buffer_;
    std::size_t waiting_ = 0;
    std::shared_ptr<WrittenExtent> extent_;
};
