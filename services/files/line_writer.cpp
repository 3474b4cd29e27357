#include "services/files/line_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

LineWriter::LineWriter(int descriptor, std::size_t bufferSize)
    : descriptor_(descriptor), bufferSize_(bufferSize), buffer_(makeFileBuffer(bufferSize))
{
}

LineWriter::~LineWriter()
{
    if (extent_)
        extent_->end();
}

std::shared_ptr<WrittenExtent> LineWriter::extentToFollow()
{
    if (!extent_)
        extent_ = std::make_shared<WrittenExtent>();
    return extent_;
}

// A line that fills the buffer, handed to the file a full buffer at a time.
int LineWriter::writeLineAcross(std::initializer_list<std::string_view> parts)
{
    for (std::string_view part : parts)
        if (int error = append(part))
            return error;
    return append(lineEnd);
}

int LineWriter::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        std::size_t taken = std::min(bytes.size(), bufferSize_ - waiting_);
        std::memcpy(&buffer_[waiting_], bytes.data(), taken);
        waiting_ += taken;
        bytes.remove_prefix(taken);
        if (waiting_ == bufferSize_)
            if (int error = writeWaiting())
                return error;
    }
    return 0;
}

int LineWriter::writeWaiting()
{
    std::size_t written = 0;
    while (written < waiting_) {
        ssize_t taken = ::write(descriptor_, &buffer_[written], waiting_ - written);
        if (taken < 0 && errno == EINTR)
            continue;
        if (taken <= 0)
            return taken == 0 ? ENOSPC : errno;
        written += static_cast<std::size_t>(taken);
        if (extent_)
            extent_->grow(static_cast<std::uint64_t>(taken));
    }
    waiting_ = 0;
    return 0;
}
