#include "conversion/rich_chunks_ahead.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

#include "services/flow/error_code.h"
#include "services/flow/thread_beside.h"

namespace {

// A thread for each processor, from four to six: the passes' own threads
// mostly wait for these, and a few threads more than two processors keep
// both busy while one of them waits for room; beyond six the reading and
// copying of the passes themselves is the slower.
constexpr int fewestThreads = 4;
constexpr int mostThreads = 6;
// Chunks in the ring for each thread: room to decide one while the pass takes
// the one before.
constexpr std::size_t chunksPerThread = 2;
// What a slot holds when it holds no chunk: none yet, or the pass took it; or
// the threads are to stop.
constexpr std::int64_t freeSlot = -1;
constexpr std::int64_t stopSlot = -2;
// Where a pass that takes no more chunks stands.
constexpr std::int64_t passedAll = std::numeric_limits<std::int64_t>::max();

} // namespace

ChunksAheadShape ChunksAheadShape::forThisMachine()
{
    // On one processor the passes run one after the other, each alone.
    const int processors = processorsAvailable();
    return {processors < 2 ? 0 : std::clamp(processors, fewestThreads, mostThreads)};
}

// With as many slots for each thread, the thread of a chunk is that of every
// chunk in its slot: the last pass to take a chunk gives its slot back to the
// one thread that waits for it.
struct RichChunksAhead::Slot {
    std::atomic<std::int64_t> holds{freeSlot}; // the number of the chunk decided here
    int passesLeft = 0;                        // the passes yet to take it, in the books
    RichChunk chunk;
};

struct RichChunksAhead::Decider {
    std::int64_t first = 0; // its chunks: first, first + threads, ...
    FileHandle input;
    std::thread thread;
    std::atomic<bool> ended{false};
    // Where it stands in the listing, from one chunk of its share to the next.
    std::optional<RichLineRules> rules;
    RichExtraction extraction;
};

RichChunksAhead::RichChunksAhead(const RichLayout& layout, TextFile& files, std::string_view listing,
                                 bool extracting, ChunksAheadShape shape, int passes)
    : layout_(layout), files_(files), extracting_(extracting),
      chunkBytes_(std::max<std::uint64_t>(shape.chunkBytes, 1)), warmUpBytes_(shape.warmUpBytes),
      taken_(static_cast<std::size_t>(std::max(passes, 1)), -1), passesTaking_(static_cast<int>(taken_.size()))
{
    for (int index = 0; index < shape.threads; ++index) {
        auto decider = std::make_unique<Decider>();
        decider->first = index;
        try {
            decider->input = files.openForReading(listing);
        } catch (const Failure&) {
            break; // the pass meets the refusal for itself, or not
        }
        deciders_.push_back(std::move(decider));
    }
    // The threads take their share of the chunks by their count.
    ring_ = std::vector<Slot>(deciders_.size() * chunksPerThread);
    try {
        for (const std::unique_ptr<Decider>& decider : deciders_)
            decider->thread = threadWithoutProgramSignals([this, &decider = *decider] { decide(decider); });
    } catch (const std::system_error&) {
        stop();
    }
}

RichChunksAhead::~RichChunksAhead()
{
    stop();
}

// Once stopped, the passes decide every line themselves. Called on the
// thread that made the chunks, it may find another pass waiting for one.
void RichChunksAhead::stop()
{
    if (stopping_.exchange(true))
        return;
    for (Slot& slot : ring_) {
        slot.holds.store(stopSlot);
        slot.holds.notify_all();
    }
    decided_.fetch_add(1);
    decided_.notify_all();
    for (const std::unique_ptr<Decider>& decider : deciders_) {
        if (decider->thread.joinable())
            decider->thread.join();
        try {
            files_.closeFile(decider->input);
        } catch (const Failure&) {
        }
    }
}

const RichChunk* RichChunksAhead::next(int pass)
{
    std::int64_t& taken = taken_[static_cast<std::size_t>(pass)];
    if (deciders_.empty() || stopping_.load() || taken == passedAll)
        return nullptr;
    if (taken >= 0)
        giveBack(taken);
    return awaitChunk(++taken);
}

void RichChunksAhead::leave(int pass)
{
    std::int64_t& taken = taken_[static_cast<std::size_t>(pass)];
    const std::scoped_lock books(books_);
    if (taken == passedAll)
        return;
    --passesTaking_;
    // The chunks decided that it has not given back.
    for (Slot& slot : ring_) {
        const std::int64_t holds = slot.holds.load(std::memory_order_acquire);
        if (holds >= std::max<std::int64_t>(taken, 0))
            passOn(slot);
    }
    taken = passedAll;
}

const RichChunk* RichChunksAhead::awaitChunk(std::int64_t chunk)
{
    const Slot& slot = ring_[static_cast<std::size_t>(chunk) % ring_.size()];
    const Decider& decider = *deciders_[static_cast<std::size_t>(chunk) % deciders_.size()];
    for (;;) {
        const std::uint64_t seen = decided_.load();
        if (slot.holds.load(std::memory_order_acquire) == chunk)
            return &slot.chunk;
        // A thread may decide the chunk and end between the two looks.
        if (decider.ended.load())
            return slot.holds.load(std::memory_order_acquire) == chunk ? &slot.chunk : nullptr;
        if (stopping_.load())
            return nullptr;
        decided_.wait(seen);
    }
}

// Whether the slot of the chunk is free for it; false once stopping, or once
// no pass takes chunks any more.
bool RichChunksAhead::awaitRoom(std::int64_t chunk)
{
    Slot& slot = ring_[static_cast<std::size_t>(chunk) % ring_.size()];
    for (;;) {
        const std::int64_t holds = slot.holds.load(std::memory_order_acquire);
        if (stopping_.load() || passesTaking_.load() == 0)
            return false;
        if (holds == freeSlot)
            return true;
        slot.holds.wait(holds);
    }
}

void RichChunksAhead::giveBack(std::int64_t chunk)
{
    const std::scoped_lock books(books_);
    passOn(ring_[static_cast<std::size_t>(chunk) % ring_.size()]);
}

// One pass fewer is to take the slot's chunk; the last frees the slot. In the
// books.
void RichChunksAhead::passOn(Slot& slot)
{
    if (--slot.passesLeft > 0)
        return;
    slot.holds.store(freeSlot, std::memory_order_release);
    slot.holds.notify_one();
}

// Hand the chunk decided in the slot to the passes that take chunks.
void RichChunksAhead::publish(Slot& slot, std::int64_t chunk)
{
    {
        const std::scoped_lock books(books_);
        slot.passesLeft = passesTaking_.load();
        slot.holds.store(slot.passesLeft > 0 ? chunk : freeSlot, std::memory_order_release);
    }
    decided_.fetch_add(1);
    decided_.notify_all();
}

void RichChunksAhead::decide(Decider& decider)
{
    const auto stride = static_cast<std::int64_t>(deciders_.size());
    try {
        for (std::int64_t chunk = decider.first; awaitRoom(chunk); chunk += stride) {
            Slot& slot = ring_[static_cast<std::size_t>(chunk) % ring_.size()];
            decideChunk(decider, chunk, slot.chunk);
            publish(slot, chunk);
            if (slot.chunk.endsListing)
                break;
        }
    } catch (...) {
        // A line the pass reads as well: it meets the failure for itself.
    }
    decider.ended.store(true);
    decided_.fetch_add(1);
    decided_.notify_all();
}

void RichChunksAhead::decideChunk(Decider& decider, std::int64_t chunk, RichChunk& into)
{
    TextFile::Reader input = files_.reader(decider.input);
    const std::uint64_t start = static_cast<std::uint64_t>(chunk) * chunkBytes_;
    const std::uint64_t warmUp = start - std::min(start, warmUpBytes_);
    // A thread that stands within the warm-up (it decided the chunk before)
    // goes on from there; one short of it passes over the bytes up to it and
    // starts afresh.
    if (!decider.rules || input.place() < warmUp) {
        input.skipTo(warmUp);
        decider.rules.emplace(layout_);
        decider.extraction = {};
    }
    RichLineRules& rules = *decider.rules;
    RichExtraction& extraction = decider.extraction;
    std::uint32_t taken = 0;
    const auto decided = [&](const RichLine& line) {
        if (extracting_)
            extraction.write(line, into);
        if (line.kind == RichLineKind::areaHeader)
            into.areas.push_back({taken, static_cast<std::uint32_t>(into.bytes().size())});
    };
    const auto take = [&](std::string_view line) {
        ++taken;
        rules.take(line, decided);
        into.bytesByLine.push_back(static_cast<std::uint32_t>(into.bytes().size()));
    };
    const auto takeLinesUpTo = [&](std::uint64_t limit) {
        const auto alone = [&] { take(input.readLine()); };
        while (takeLinesBefore(input, limit, std::numeric_limits<std::size_t>::max(), take, alone)) {
        }
    };
    // The warm-up's lines are decided as the chunk's are, and forgotten.
    takeLinesUpTo(start);
    into.clearBytes();
    into.bytesByLine.clear();
    into.areas.clear();
    taken = 0;
    into.start = input.place();
    into.before = {rules.state(), extraction.state()};
    takeLinesUpTo(start + chunkBytes_);
    into.end = input.place();
    into.endsListing = input.atEnd();
    if (into.endsListing) {
        rules.finish(decided);
        if (extracting_)
            extraction.finish(into);
    }
    into.after = {rules.state(), extraction.state()};
}
