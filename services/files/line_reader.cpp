#include "services/files/line_reader.h"

#include <cerrno>

#include <unistd.h>

#include "services/files/host_refusal.h"
#include "services/files/line_format_index.h"
#include "services/flow/error_code.h"

namespace {

constexpr char droppedByte = 0;

} // namespace

LineReader::LineReader(int descriptor, std::size_t bufferSize)
    : descriptor_(descriptor), bufferSize_(bufferSize), buffer_(makeFileBuffer(bufferSize)),
      index_(bufferSize)
{
    index_.mark(buffer_.get(), 0); // the empty buffer, where every search stops at once
}

bool LineReader::byteAheadRefilling()
{
    if (endLatch_)
        return false;
    if (position_ == count_) {
        count_ = receive();
        position_ = 0;
        index_.mark(buffer_.get(), count_);
        ++fills_;
    }
    endLatch_ = count_ == 0 || nextByte() == endOfFileMark;
    return !endLatch_;
}

// One transfer from the host into the buffer; the bytes it brought, 0 at the
// end. A file followed while it is written ends only once its writing has.
std::size_t LineReader::receive()
{
    for (;;) {
        const ssize_t received = ::read(descriptor_, buffer_.get(), bufferSize_);
        if (received < 0 && errno == EINTR)
            continue;
        if (received < 0)
            raiseRefusal(FileRequest::read, errno);
        received_ += static_cast<std::uint64_t>(received);
        if (received > 0 || !followed_ || !followed_->waitBeyond(received_))
            return static_cast<std::size_t>(received);
    }
}

void LineReader::skipTo(std::uint64_t place)
{
    lineStart_ = notInPlace;
    const std::uint64_t bufferStart = received_ - count_;
    if (place <= received_) {
        position_ = static_cast<std::size_t>(place - bufferStart);
        return;
    }
    if (::lseek(descriptor_, static_cast<off_t>(place), SEEK_SET) < 0)
        raiseRefusal(FileRequest::read, errno);
    received_ = place;
    count_ = position_ = 0;
}

void LineReader::appendToLine(const char* bytes, std::size_t count)
{
    if (count > maxTextLength - line_.size())
        raiseFailure(ErrorCode::illegalFunctionCall, FailureReason::lineTooLong);
    line_.append(bytes, count);
}

void LineReader::takeOrdinaryByte()
{
    if (nextByte() != droppedByte)
        appendToLine(&buffer_[position_], 1);
    ++position_;
}

// Take a run of LFs and the byte after it, which counts as an ordinary byte
// even when it is a CR.
void LineReader::takeLineFeedRun()
{
    while (byteAhead() && nextByte() == lineFeed)
        takeOrdinaryByte();
    if (byteAhead())
        takeOrdinaryByte();
}

// Every line the inline path does not hand out where it lies: none at all, a
// line that runs past the buffer or holds LFs or 0 bytes, a line too long.
std::string_view LineReader::readLineAcross()
{
    if (!byteAhead())
        raiseFailure(ErrorCode::inputPastEnd);
    const std::string_view line = collectLine();
    lineStart_ = notInPlace;
    return line;
}

// The line byte by byte rule, across buffer refills, into the line's own
// text.
std::string_view LineReader::collectLine()
{
    line_.clear();
    while (byteAhead()) {
        const std::size_t stop = index_.nextFrom(position_);
        appendToLine(&buffer_[position_], stop - position_);
        position_ = stop;
        // At the end of the buffer or at the end mark, the loop's test refills
        // or stops.
        if (position_ == count_ || nextByte() == endOfFileMark)
            continue;
        if (nextByte() == carriageReturn) {
            ++position_;
            if (byteAhead() && nextByte() == lineFeed)
                ++position_;
            return line_;
        }
        if (nextByte() == lineFeed)
            takeLineFeedRun();
        else
            takeOrdinaryByte(); // a 0, dropped
    }
    return line_;
}
