#include "conversion/rich_facts_ahead.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "services/flow/error_code.h"
#include "services/flow/thread_beside.h"

namespace {

// Processors kept busy by the passes themselves.
constexpr int processorsOfThePasses = 2;
// One thread alone, which finds every line's facts, is no faster than the
// pass finding them; beyond four the pass itself is the slower.
constexpr int fewestThreads = 2;
constexpr int mostThreads = 4;
// Chunks in the ring for each thread: room to run ahead while the pass takes
// the chunks of the others.
constexpr std::size_t chunksPerThread = 3;
// What a chunk's slot holds when it holds no chunk's facts: none yet, or the
// pass passed them; or the threads are to stop.
constexpr std::int64_t freeSlot = -1;
constexpr std::int64_t stopSlot = -2;

} // namespace

FactsAheadShape FactsAheadShape::forThisMachine()
{
    const int threads = std::min(processorsAvailable() - processorsOfThePasses, mostThreads);
    return {threads < fewestThreads ? 0 : threads};
}

// A slot of the ring. With as many slots for each thread, the thread of a
// chunk is that of every chunk in its slot: the pass gives a slot back to the
// one thread that waits for it.
struct RichFactsAhead::Chunk {
    std::atomic<std::int64_t> holds{freeSlot}; // the number of the chunk whose facts are here
    std::size_t lines = 0;
    std::vector<LineFacts> facts;
};

struct RichFactsAhead::Finder {
    std::int64_t first = 0; // its chunks: first, first + threads, ...
    FileHandle input;
    std::thread thread;
    std::atomic<bool> ended{false};
};

RichFactsAhead::RichFactsAhead(const RichLayout& layout, TextFile& files, std::string_view listing,
                               FactsAheadShape shape)
    : layout_(layout), files_(files), chunkLines_(std::max<std::size_t>(shape.chunkLines, 1)), within_(chunkLines_)
{
    for (int index = 0; index < shape.threads; ++index) {
        auto finder = std::make_unique<Finder>();
        finder->first = index;
        try {
            finder->input = files.openForReading(listing);
        } catch (const Failure&) {
            break; // the pass meets the refusal for itself, or not
        }
        finders_.push_back(std::move(finder));
    }
    // The threads take their share of the chunks by their count.
    ring_ = std::vector<Chunk>(finders_.size() * chunksPerThread);
    for (Chunk& chunk : ring_)
        chunk.facts.resize(chunkLines_);
    try {
        for (const std::unique_ptr<Finder>& finder : finders_)
            finder->thread = threadWithoutProgramSignals([this, &finder = *finder] { find(finder); });
    } catch (const std::system_error&) {
        stop();
    }
}

RichFactsAhead::~RichFactsAhead()
{
    stop();
}

// Once stopped, the pass finds every line's facts itself.
void RichFactsAhead::stop()
{
    stopping_.store(true);
    for (Chunk& slot : ring_) {
        slot.holds.store(stopSlot);
        slot.holds.notify_all();
    }
    for (const std::unique_ptr<Finder>& finder : finders_) {
        if (finder->thread.joinable())
            finder->thread.join();
        try {
            files_.closeFile(finder->input);
        } catch (const Failure&) {
        }
    }
    finders_.clear();
}

const LineFacts* RichFactsAhead::next(std::string_view line)
{
    if (finders_.empty())
        return nullptr;
    if (within_ == chunkLines_) {
        if (chunk_ >= 0)
            giveBack(chunk_);
        within_ = 0;
        current_ = awaitChunk(++chunk_);
    }
    const std::size_t within = within_++;
    if (current_ == nullptr || within >= current_->lines)
        return nullptr;
    const LineFacts& facts = current_->facts[within];
    return facts.lineSize == line.size() ? &facts : nullptr;
}

const RichFactsAhead::Chunk* RichFactsAhead::awaitChunk(std::int64_t chunk)
{
    const Chunk& slot = ring_[static_cast<std::size_t>(chunk) % ring_.size()];
    const Finder& finder = *finders_[static_cast<std::size_t>(chunk) % finders_.size()];
    for (;;) {
        const std::uint64_t seen = found_.load();
        if (slot.holds.load(std::memory_order_acquire) == chunk)
            return &slot;
        if (finder.ended.load())
            return nullptr;
        found_.wait(seen);
    }
}

// Whether the slot of the chunk is free for its facts; false once stopping.
bool RichFactsAhead::awaitRoom(std::int64_t chunk)
{
    Chunk& slot = ring_[static_cast<std::size_t>(chunk) % ring_.size()];
    for (;;) {
        const std::int64_t holds = slot.holds.load(std::memory_order_acquire);
        if (stopping_.load())
            return false;
        if (holds == freeSlot)
            return true;
        slot.holds.wait(holds);
    }
}

void RichFactsAhead::giveBack(std::int64_t chunk)
{
    Chunk& slot = ring_[static_cast<std::size_t>(chunk) % ring_.size()];
    slot.holds.store(freeSlot, std::memory_order_release);
    slot.holds.notify_one();
}

void RichFactsAhead::find(Finder& finder)
{
    const auto stride = static_cast<std::int64_t>(finders_.size());
    try {
        TextFile::Reader input = files_.reader(finder.input);
        std::int64_t read = 0; // lines read so far
        // Read up to `most` lines, each handed to take, as the pass reads them:
        // in place where they lie, else one by one.
        const auto readLines = [&input, &read](std::int64_t most, auto take) {
            while (most > 0 && !input.atEnd()) {
                const std::size_t inPlace = input.readLinesInPlace(
                    static_cast<std::size_t>(most), [&take](std::string_view line, std::string_view, auto) {
                        take(line);
                        return true;
                    });
                most -= static_cast<std::int64_t>(inPlace);
                read += static_cast<std::int64_t>(inPlace);
                if (most > 0 && !input.atEnd()) {
                    take(input.readLine());
                    --most;
                    ++read;
                }
            }
        };
        const auto lines = static_cast<std::int64_t>(chunkLines_);
        for (std::int64_t chunk = finder.first; awaitRoom(chunk); chunk += stride) {
            readLines(chunk * lines - read, [](std::string_view) {});
            Chunk& slot = ring_[static_cast<std::size_t>(chunk) % ring_.size()];
            slot.lines = 0;
            readLines(lines, [this, &slot](std::string_view line) {
                slot.facts[slot.lines++] = lineFactsOf(line, layout_, std::nullopt);
            });
            slot.holds.store(chunk, std::memory_order_release);
            found_.fetch_add(1);
            found_.notify_all();
            if (input.atEnd())
                break;
        }
    } catch (...) {
        // A read the pass makes as well: it meets the failure for itself.
    }
    finder.ended.store(true);
    found_.fetch_add(1);
    found_.notify_all();
}
