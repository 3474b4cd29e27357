#include "conversion/rich_facts_ahead.h"

#include <algorithm>
#include <limits>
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

} // namespace

FactsAheadShape FactsAheadShape::forThisMachine()
{
    const int threads = std::min(processorsAvailable() - processorsOfThePasses, mostThreads);
    return {threads < fewestThreads ? 0 : threads};
}

struct RichFactsAhead::Chunk {
    std::atomic<std::int64_t> holds{-1}; // the number of the chunk whose facts are here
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
    passed_.store(std::numeric_limits<std::int64_t>::max());
    passed_.notify_all();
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
        within_ = 0;
        passed_.store(++chunk_);
        passed_.notify_all();
        current_ = awaitChunk(chunk_);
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

// A chunk's slot is free once the pass has passed the chunk before it there.
bool RichFactsAhead::awaitRoom(std::int64_t chunk) const
{
    const std::int64_t needed = chunk - static_cast<std::int64_t>(ring_.size()) + 1;
    for (;;) {
        const std::int64_t passed = passed_.load();
        if (stopping_.load())
            return false;
        if (passed >= needed)
            return true;
        passed_.wait(passed);
    }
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
