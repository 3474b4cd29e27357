#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
            if (const std::size_t stop = endOfLineInPlace(); stop != notInPlace) {
                const std::string_view line(&buffer_[position_], stop - position_);
                position_ = placeAfterLine(stop);
                return line;
            }
        }
        return readLineAcross();
    }

    // Whether no byte is left. Consumes nothing.
    bool atEnd() { return !byteAhead(); }

    // Whether line, the last line read, holds part. A line handed out where
    // it lies is answered from one search of the buffer ahead of it, which
    // the lines after it share up to the place found, as long as part is the
    // same text in the same place (the type's marker, say).
    bool lineHolds(std::string_view line, std::string_view part)
    {
        if (!searchCovers(line.data(), part))
            return lineHoldsSearching(line, part);
        // The first place of part from the line's start on lies in the line
        // when any place does.
        return partFoundEndsBy(line.data() + line.size(), part);
    }

    // Read up to `most` of the lines ahead, each as readLine would, handing
    // each to visit(line, ending), ending being the CR or CR LF that ends it
    // (so that the line's bytes and its ending follow one another), and say
    // how many were read. A line that visit returns false for stays unread.
    // Stops, too, before a line that readLine would not hand out where it
    // lies and at the buffer's end: the caller reads that line with readLine.
    template <typename Visit>
    std::size_t readLinesInPlace(std::size_t most, Visit visit)
    {
        std::size_t read = 0;
        for (; read < most && !endLatch_ && position_ < count_; ++read) {
            const std::size_t stop = endOfLineInPlace();
            if (stop == notInPlace)
                break;
            const std::size_t next = placeAfterLine(stop);
            if (!visit(std::string_view(&buffer_[position_], stop - position_),
                       std::string_view(&buffer_[stop], next - stop)))
                break;
            position_ = next;
        }
        return read;
    }

    // Read up to `most` of the lines ahead that do not hold part (not
    // empty), stopping as readLinesInPlace does, and say how many were read.
    std::size_t passLinesWithout(std::string_view part, std::size_t most);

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
    std::size_t endOfLineInPlace() const
    {
        const std::size_t stop = index_.nextFrom(position_);
        const bool inPlace = stop + 1 < count_ && buffer_[stop] == carriageReturn && stop - position_ <= maxTextLength;
        return inPlace ? stop : notInPlace;
    }
    // The place after such a line's CR and the LF that may follow it.
    std::size_t placeAfterLine(std::size_t stop) const { return stop + (buffer_[stop + 1] == lineFeed ? 2 : 1); }

    // Whether the last search of the buffer answers for part from `from` on.
    bool searchCovers(const char* from, std::string_view part) const
    {
        const std::less<const char*> before;
        return partSearchedFrom_ != nullptr && part.data() == searchedPart_.data() &&
               part.size() == searchedPart_.size() && !before(from, partSearchedFrom_) && !before(partFound_, from);
    }
    void searchFrom(const char* from, std::string_view part);
    // Whether the place the last search found lies wholly before end.
    bool partFoundEndsBy(const char* end, std::string_view part) const
    {
        const std::less<const char*> before;
        return partFound_ != buffer_.get() + count_ && !before(end, partFound_ + part.size());
    }
    char nextByte() const { return buffer_[position_]; }
    std::string_view readLineAcross();
    bool lineHoldsSearching(std::string_view line, std::string_view part);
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
    // The first place at or after partSearchedFrom_ where searchedPart_
    // starts in the buffer, or the buffer's end; none searched while null.
    std::string_view searchedPart_;
    const char* partSearchedFrom_ = nullptr;
    const char* partFound_ = nullptr;
};
