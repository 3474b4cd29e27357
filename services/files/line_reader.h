#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "services/files/file_buffer.h"
#include "services/files/line_format_index.h"
#include "services/files/written_extent.h"
#include "services/text/text.h"

// The lines of an open host file in the read form: a CR ends a line and takes a
// directly following LF with it; any other LF is part of the line, and so is a
// CR directly behind a run of LFs; bytes 0 are dropped; byte 26 or the physical
// end ends the file, after which nothing more is read.
//
// The file is read a buffer at a time into one buffer that is reused. A line
// that lies whole in the buffer is handed out where it lies; one that does
// not is collected in one text that keeps its room from line to line.
class LineReader {
public:
    LineReader(int descriptor, std::size_t bufferSize);

    // Follow a file that another thread is writing: at the end of what is
    // there, wait for more until the writing has ended.
    void follow(std::shared_ptr<WrittenExtent> extent) { followed_ = std::move(extent); }

    // Wait no more, from any thread: what is there by now is all there is.
    void endFollowing() const
    {
        if (followed_)
            followed_->end();
    }

    // The next line, valid until the next readLine. Fails with inputPastEnd
    // when no byte is left and with illegalFunctionCall for a line longer than
    // the longest text.
    //
    // Most lines lie whole in the buffer and end in a CR whose next byte is
    // there too: they are handed out where they lie, inline.
    std::string_view readLine()
    {
        if (byteAhead()) {
            const char* const bytes = buffer_.get();
            if (const std::size_t stop = endOfLineInPlace(bytes, count_, position_); stop != notInPlace) {
                const std::string_view line(bytes + position_, stop - position_);
                lineStart_ = position_;
                position_ = placeAfterLine(bytes, stop);
                return line;
            }
        }
        return readLineAcross();
    }

    // Whether no byte is left. Consumes nothing.
    bool atEnd() { return !byteAhead(); }

    // The place in the file, from 0, of the next byte to be read.
    std::uint64_t place() const { return received_ - count_ + position_; }

    // Go on reading from the place given, at or after place(): the bytes in
    // between are passed over unread, so a byte 26 among them ends nothing.
    // Once the file has ended, it stays ended.
    void skipTo(std::uint64_t place);

    // The buffer from the start of the line readLine last gave to the end of the
    // bytes the last fill brought, and the number of that fill (1 for the
    // first), which tells one fill's bytes from the next's in the same room:
    // a search of the bytes answers for the lines after that one up to the
    // next fill. The bytes hold the line and at least its CR behind it; they
    // are empty, and the fill 0, for a line collected outside the buffer.
    struct BufferAhead {
        std::string_view bytes;
        std::uint64_t fill = 0;
    };
    BufferAhead bufferAhead() const
    {
        if (lineStart_ == notInPlace)
            return {};
        return {std::string_view(buffer_.get() + lineStart_, count_ - lineStart_), fills_};
    }

    // Read up to `most` of the lines ahead, each as readLine would, handing
    // each to visit(line, ending, ahead), ending being the CR or CR LF that
    // ends it (so that the line's bytes and its ending follow one another)
    // and ahead the buffer from the line on, as bufferAhead gives it; say how
    // many were read. A line that visit returns false for stays unread. Stops,
    // too, before a line that readLine would not hand out where it lies and at
    // the buffer's end: the caller reads that line with readLine. The lines of
    // a call that visit raises a failure in stay unread.
    template <typename Visit>
    std::size_t readLinesInPlace(std::size_t most, Visit visit)
    {
        if (endLatch_)
            return 0;
        // Held here, since visit may write to memory: nothing it does can
        // change the buffer.
        const char* const bytes = buffer_.get();
        const std::size_t count = count_;
        const std::uint64_t fill = fills_;
        std::size_t position = position_;
        std::size_t read = 0;
        // No line lies in place from the buffer's end on: the index marks the
        // place after the last byte.
        for (; read < most; ++read) {
            const std::size_t stop = endOfLineInPlace(bytes, count, position);
            if (stop == notInPlace)
                break;
            const std::size_t next = placeAfterLine(bytes, stop);
            if (!visit(std::string_view(bytes + position, stop - position), std::string_view(bytes + stop, next - stop),
                       BufferAhead{std::string_view(bytes + position, count - position), fill}))
                break;
            position = next;
        }
        position_ = position;
        return read;
    }

private:
    static constexpr char endOfFileMark = 26;
    static constexpr char carriageReturn = 13;
    static constexpr char lineFeed = 10;

    // Whether a byte is left, refilling the buffer when it is used up; sets the
    // end latch at the physical end or at byte 26, which stays unread. Called
    // several times a line, so the common case is answered inline.
    bool byteAhead()
    {
        if (!endLatch_ && position_ < count_ && nextByte() != endOfFileMark)
            return true;
        return byteAheadRefilling();
    }
    bool byteAheadRefilling();
    std::size_t receive();

    // The place of the CR that ends the line ahead when the line lies whole
    // in the buffer, is not too long and its CR's next byte is there too;
    // otherwise notInPlace.
    static constexpr std::size_t notInPlace = static_cast<std::size_t>(-1);
    // The bytes and their count are those of the buffer, given by a caller
    // that holds them.
    std::size_t endOfLineInPlace(const char* bytes, std::size_t count, std::size_t from) const
    {
        const std::size_t stop = index_.nextFrom(from);
        const bool inPlace = stop + 1 < count && bytes[stop] == carriageReturn && stop - from <= maxTextLength;
        return inPlace ? stop : notInPlace;
    }
    // The place after such a line's CR and the LF that may follow it.
    static std::size_t placeAfterLine(const char* bytes, std::size_t stop)
    {
        return stop + (bytes[stop + 1] == lineFeed ? 2 : 1);
    }

    char nextByte() const { return buffer_[position_]; }
    std::string_view readLineAcross();
    std::string_view collectLine();
    void appendToLine(const char* bytes, std::size_t count);
    void takeOrdinaryByte();
    void takeLineFeedRun();

    int descriptor_;
    std::size_t bufferSize_;
    FileBuffer buffer_;
    LineFormatIndex index_;
    std::size_t count_ = 0;
    std::size_t position_ = 0;
    bool endLatch_ = false;
    std::uint64_t received_ = 0;
    std::shared_ptr<WrittenExtent> followed_;
    Text line_;
    // Where the line last handed out starts in the buffer; notInPlace for a
    // line collected outside it.
    std::size_t lineStart_ = notInPlace;
    std::uint64_t fills_ = 0;
};
