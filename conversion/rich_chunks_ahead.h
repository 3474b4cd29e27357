#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "conversion/rich_extraction.h"
#include "conversion/rich_layout.h"
#include "conversion/rich_lines.h"
#include "services/files/text_file.h"
#include "services/text/text.h"

// Take the lines of input that start before the place `limit`: up to `most`
// of them read where they lie, each handed to inPlace(line), then one that
// alone() reads on its own; none from the first line that starts at the
// limit or after it, nor past the listing's end. Whether lines before the
// limit are left.
template <typename InPlace, typename Alone>
bool takeLinesBefore(TextFile::Reader& input, std::uint64_t limit, std::size_t most, InPlace inPlace, Alone alone)
{
    // A line in place is followed at once by its ending and by the next line.
    std::uint64_t place = input.place();
    input.readLinesInPlace(most, [&](std::string_view line, std::string_view ending, TextFile::BufferAhead) {
        if (place >= limit)
            return false;
        place += line.size() + ending.size();
        inPlace(line);
        return true;
    });
    if (input.atEnd() || input.place() >= limit)
        return false;
    alone();
    return !input.atEnd() && input.place() < limit;
}

// Where the rules and the extraction stand between two lines.
struct RichLinesState {
    RichLineRules::State rules;
    RichExtraction::State extraction;

    friend bool operator==(const RichLinesState&, const RichLinesState&) = default;
};

// What the lines of one chunk of a listing make: the lines that start in its
// share of the listing's bytes, decided from the state the lines before left
// the rules in.
struct RichChunk {
    std::uint64_t start = 0; // the place of its first line
    std::uint64_t end = 0;   // the place after its last line
    RichLinesState before;
    RichLinesState after;
    // Its last line is the listing's; what the rules and the extraction write
    // at the listing's end is in it.
    bool endsListing = false;
    // How far the intermediate file's lines (bytes()) reached by the end of
    // each line.
    std::vector<std::uint32_t> bytesByLine;
    // An area header, decided as the `line`-th line of the chunk was taken
    // (or at the listing's end, after the last), its block ending `bytes` in.
    struct Area {
        std::uint32_t line;
        std::uint32_t bytes;
    };
    std::vector<Area> areas;

    std::size_t lines() const { return bytesByLine.size(); }

    // The intermediate file's lines, when the chunk was decided for the
    // extraction.
    std::string_view bytes() const { return {room_.data(), written_}; }
    void clearBytes() { written_ = 0; }

    // Written to as the intermediate file's writer is (RichExtraction): a
    // line by its parts, or built in room at the end.
    void writeLine(std::string_view text) { writeLine({text}); }
    void writeLine(std::initializer_list<std::string_view> parts)
    {
        std::size_t length = 0;
        for (const std::string_view part : parts)
            length += part.size();
        char* to = lineRoom(length);
        for (const std::string_view part : parts)
            to = std::copy(part.begin(), part.end(), to);
        writeLineInRoom(length);
    }
    // Never null: the room grows as needed.
    char* lineRoom(std::size_t most)
    {
        const std::size_t needed = written_ + most + TextFile::Writer::lineEnd.size();
        if (needed > room_.size())
            room_.resize(needed); // its capacity grows by doubling; only the bytes used are touched
        return room_.data() + written_;
    }
    void writeLineInRoom(std::size_t length)
    {
        std::ranges::copy(TextFile::Writer::lineEnd, room_.data() + written_ + length);
        written_ += length + TextFile::Writer::lineEnd.size();
    }

private:
    // Written up to written_; kept at its size from one chunk to the next in
    // the slot, so that a line is mostly built without a call.
    Text room_;
    std::size_t written_ = 0;
};

// How a listing is decided in chunks ahead of its pass: by how many threads,
// in chunks of how many bytes, each begun how many bytes early.
struct ChunksAheadShape {
    int threads = 0;
    std::size_t chunkBytes = 128 * 1024;
    // Enough lines before a chunk for the rules to reach the state the lines
    // before would leave them in: a few dozen lines.
    std::size_t warmUpBytes = 4096;

    // What this machine has room for: none on one processor, else from
    // four threads to six.
    static ChunksAheadShape forThisMachine();
};

// The chunks of a listing decided under a richer type on threads of their
// own, ahead of the passes that take them in order (one, or the area count
// and the extraction beside it). Each thread reads the listing through a
// handle of its own and takes every threads-th chunk: it passes over the
// bytes before the chunk but a few (the warm-up), decides the lines from
// there with fresh rules, and keeps what the chunk's lines make and the state
// before and after them. A pass takes a chunk's work where it begins where
// the last one ended and from the state that left; else (the warm-up did not
// reach the state, a line failed, the listing changed) it decides the
// chunk's lines itself. A chunk's slot is decided again once every pass that
// still takes chunks has passed it. Memory stays that of the chunks in the
// ring, two for each thread.
class RichChunksAhead {
public:
    // Start the threads, each with the listing of the name opened again;
    // with fewer where it cannot be opened or no thread can be had. With
    // `extracting`, the chunks hold the intermediate file's lines; else only
    // their areas. Each chunk is taken by as many passes, numbered from 0, on
    // threads of their own (the area count and the extraction beside it).
    RichChunksAhead(const RichLayout& layout, TextFile& files, std::string_view listing, bool extracting,
                    ChunksAheadShape shape, int passes = 1);
    // Stops the threads, waits for them and closes their handles.
    ~RichChunksAhead();
    RichChunksAhead(const RichChunksAhead&) = delete;
    RichChunksAhead& operator=(const RichChunksAhead&) = delete;

    std::uint64_t chunkBytes() const { return chunkBytes_; }

    // The listing's next chunk for the pass as decided ahead, valid until the
    // pass's next call; null when none is to come (no thread runs, they were
    // stopped, or the chunk's thread met a failure or the listing's end
    // before it).
    const RichChunk* next(int pass = 0);

    // The pass takes no more chunks, wherever it stands: the others no longer
    // wait for it. Every pass leaves once it is done, or at a failure.
    void leave(int pass = 0);

    // Stop the threads and wait for them, from the thread that made this;
    // a pass waiting for a chunk then gets none.
    void stop();

private:
    struct Slot;
    struct Decider;

    const RichLayout& layout_;
    TextFile& files_;
    const bool extracting_;
    const std::uint64_t chunkBytes_;
    const std::uint64_t warmUpBytes_;
    std::vector<Slot> ring_;
    std::vector<std::unique_ptr<Decider>> deciders_;
    // Bumped as a chunk is decided, as a thread ends and at the stop: what
    // the passes wait on.
    std::atomic<std::uint64_t> decided_{0};
    std::atomic<bool> stopping_{false};
    // The chunk each pass took last, each kept by its own pass's thread.
    std::vector<std::int64_t> taken_;
    // The books of who is yet to take which chunk: each slot's passesLeft,
    // and how many passes still take chunks.
    std::mutex books_;
    std::atomic<int> passesTaking_;

    void decide(Decider& decider);
    void decideChunk(Decider& decider, std::int64_t chunk, RichChunk& into);
    bool awaitRoom(std::int64_t chunk);
    const RichChunk* awaitChunk(std::int64_t chunk);
    void publish(Slot& slot, std::int64_t chunk);
    void giveBack(std::int64_t chunk);
    void passOn(Slot& slot);
};
