#include "services/files/line_reader.h"

#include <cerrno>

#include <unistd.h>

#include "services/files/host_refusal.h"
#include "services/files/line_format_index.h"
#include "services/flow/error_code.h"
#include "services/text/text_rules.h"

namespace {

constexpr char droppedByte = 0;

} // namespace

LineReader::LineReader(int descriptor, std::size_t bufferSize)
    : descriptor_(descriptor), bufferSize_(bufferSize), buffer_(makeFileBuffer(bufferSize)),
      index_(bufferSize)
{
}

bool LineReader::byteAheadRefilling()
{
    if (endLatch_)
        return false;
    if (position_ == count_) {
        count_ = receive();
        position_ = 0;
        index_.mark(buffer_.get(), count_);
        partSearchedFrom_ = nullptr;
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

// Search the buffer from the line's start on, for this line and the ones
// after it; a line collected outside the buffer is searched on its own.
bool LineReader::lineHoldsSearching(std::string_view line, std::string_view part)
{
    const std::less<const char*> before;
    const bool inBuffer =
        !before(line.data(), buffer_.get()) && !before(buffer_.get() + count_, line.data() + line.size());
    if (!inBuffer || part.empty())
        return holdsText(line, part);
    searchFrom(line.data(), part);
    return lineHolds(line, part);
}

// The first place of part from `from` on, kept for the lines after it.
void LineReader::searchFrom(const char* from, std::string_view part)
{
    const char* const bufferEnd = buffer_.get() + count_;
    const std::size_t found = findText({from, static_cast<std::size_t>(bufferEnd - from)}, part);
    searchedPart_ = part;
    partSearchedFrom_ = from;
    partFound_ = found == std::string_view::npos ? bufferEnd : from + found;
}

std::size_t LineReader::passLinesWithout(std::string_view part, std::size_t most)
{
    if (endLatch_)
        return 0;
    const std::less<const char*> before;
    std::size_t passed = 0;
    for (; passed < most && position_ < count_; ++passed) {
        const std::size_t stop = endOfLineInPlace();
        if (stop == notInPlace)
            break;
        // Once searched, the place found holds for every line up to it.
        const char* const line = &buffer_[position_];
        if ((passed == 0 || before(partFound_, line)) && !searchCovers(line, part))
            searchFrom(line, part);
        if (partFoundEndsBy(&buffer_[stop], part))
            break;
        position_ = placeAfterLine(stop);
    }
    return passed;
}

void LineReader::appendToLine(const char* bytes, std::size_t count)
{
    if (count > maxTextLength - line_.size())
        raiseFailure(ErrorCode::illegalFunctionCall);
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
    return collectLine();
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
