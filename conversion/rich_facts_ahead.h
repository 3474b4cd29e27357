#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "conversion/rich_layout.h"
#include "conversion/rich_lines.h"
#include "services/files/text_file.h"

// How the facts of a listing's lines are found ahead: by how many threads,
// in chunks of how many lines.
struct FactsAheadShape {
    int threads = 0;
    // Large enough that a thread seldom waits for room, and so seldom has to
    // be woken.
    std::size_t chunkLines = 4096;

    // What this machine has room for: a thread for every processor the
    // passes leave free (the extraction and the reformatting each keep one
    // busy), from two to four; none where fewer are free.
    static FactsAheadShape forThisMachine();
};

// The facts of a listing's lines under a richer type (lineFactsOf), found
// ahead of a pass that decides its lines, so that the rules' tests run on
// other processors. Each thread reads the listing from its start through a
// handle of its own, so that it splits it into lines exactly as the pass
// does, and finds the facts of its own share of the chunks of lines (every
// threads-th one) into a ring of chunks; the pass takes them in order and
// gives each chunk back once it has passed it. A line whose facts were not
// found ahead (its thread met a failure, which the pass meets or not for
// itself; or a line of another size than seen ahead) gets none, and the
// pass finds them as it takes it. Memory stays that of the ring.
class RichFactsAhead {
public:
    // Start the threads, each with the listing of the name opened again;
    // with fewer where it cannot be opened or no thread can be had, and
    // with none the pass finds every line's facts itself.
    RichFactsAhead(const RichLayout& layout, TextFile& files, std::string_view listing,
                   FactsAheadShape shape = FactsAheadShape::forThisMachine());
    // Stops the threads, waits for them and closes their handles.
    ~RichFactsAhead();
    RichFactsAhead(const RichFactsAhead&) = delete;
    RichFactsAhead& operator=(const RichFactsAhead&) = delete;

    // The facts of the pass's next line, as found ahead, or null; valid until
    // the next call.
    const LineFacts* next(std::string_view line);

private:
    struct Chunk;
    struct Finder;

    const RichLayout& layout_;
    TextFile& files_;
    const std::size_t chunkLines_;
    std::vector<Chunk> ring_;
    std::vector<std::unique_ptr<Finder>> finders_;
    // Bumped as a chunk is found and as a thread ends: what the pass waits on.
    std::atomic<std::uint64_t> found_{0};
    std::atomic<bool> stopping_{false};
    // The chunk the pass takes lines from, and how many it took of it.
    std::int64_t chunk_ = -1;
    std::size_t within_;
    const Chunk* current_ = nullptr;

    void find(Finder& finder);
    bool awaitRoom(std::int64_t chunk);
    const Chunk* awaitChunk(std::int64_t chunk);
    void giveBack(std::int64_t chunk);
    void stop();
};
