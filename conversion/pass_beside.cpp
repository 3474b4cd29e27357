#include "conversion/pass_beside.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "services/flow/thread_beside.h"

namespace {

// How many lines the thread reads between two reports of how far it got.
constexpr int linesPerReport = 1024;
// How far the thread may run ahead of the replay, in lines: far enough not to
// wait on it, near enough that a stop at the replay leaves little done.
constexpr std::int64_t linesAheadOfReplay = 16 * linesPerReport;
// How many lines the replay waits for at a time, when it has caught up with
// the thread: a wake-up a report would cost more than the replay.
constexpr std::int64_t linesPerWakeUp = linesAheadOfReplay / 2;

// How many bytes of area lines the thread may have waiting for the replay:
// about a million area blocks, some 2 GB of listing, before it waits.
constexpr std::size_t areaBytesWaiting = 1 << 20;

// The thread was told to stop.
struct StopBeside {};

// The lines at which area blocks were done, in order, each as its distance
// from the one before, seven bits a byte: about a byte an area block, so that
// what the thread runs ahead of the replay takes little room.
class AreaLines {
public:
    void push(std::int64_t line)
    {
        auto distance = static_cast<std::uint64_t>(line - last_);
        last_ = line;
        for (; distance >= 0x80; distance >>= 7)
            bytes_.push_back(static_cast<std::uint8_t>(distance | 0x80));
        bytes_.push_back(static_cast<std::uint8_t>(distance));
    }

    // Move the lines of other behind these.
    void append(AreaLines& other)
    {
        bytes_.insert(bytes_.end(), other.bytes_.begin() + static_cast<std::ptrdiff_t>(other.read_),
                      other.bytes_.end());
        other.bytes_.clear();
        other.read_ = 0;
    }

    bool empty() const { return read_ == bytes_.size(); }
    std::size_t bytesWaiting() const { return bytes_.size() - read_; }

    // The first line, taken off; the room goes once every line is taken.
    std::int64_t pop()
    {
        std::uint64_t distance = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t byte = bytes_[read_++];
            distance |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (byte < 0x80)
                break;
        }
        if (empty()) {
            bytes_.clear();
            read_ = 0;
        }
        last_ += static_cast<std::int64_t>(distance);
        return last_;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t read_ = 0;
    std::int64_t last_ = 0; // the line pushed last, or taken off last
};

// What the thread has done, as the caller's thread replays it.
struct Reached {
    std::int64_t lines = 0; // lines finished, or begun in all once it ended
    // The pass told its progress of its start before its first line.
    bool calledBeforeFirstLine = false;
    bool ended = false;
    std::int64_t recordsWritten = 0; // once it ended
    std::exception_ptr failure;
};

} // namespace

// How far the thread got, shared by the two threads.
struct PassLog {
    // The thread: lines finished so far and the lines among them at which
    // area blocks were done (moved out).
    void report(std::int64_t lines, bool calledBeforeFirstLine, AreaLines& areaLines)
    {
        bool wanted = false;
        {
            const std::lock_guard held(mutex);
            take(lines, calledBeforeFirstLine, areaLines);
            wanted = lines >= replayWanted;
        }
        if (wanted)
            changed.notify_all();
    }

    // The thread, at its end: every line it began, the records it wrote and
    // the failure it met.
    void end(std::int64_t lines, bool calledBeforeFirstLine, std::int64_t recordsWritten, AreaLines& areaLines,
             std::exception_ptr failure)
    {
        {
            const std::lock_guard held(mutex);
            take(lines, calledBeforeFirstLine, areaLines);
            reached.ended = true;
            reached.recordsWritten = recordsWritten;
            reached.failure = std::move(failure);
        }
        changed.notify_all();
    }

    // The thread: wait while it is too far ahead of the replay; raises
    // StopBeside once the thread is to stop.
    void keepNearReplay(std::int64_t lines)
    {
        std::unique_lock held(mutex);
        const auto mayGoOn = [&] {
            return stopped || (waiting.bytesWaiting() <= areaBytesWaiting &&
                               (!replayed || lines - *replayed <= linesAheadOfReplay));
        };
        if (!mayGoOn()) {
            threadWaits = true;
            changed.notify_all(); // whatever the replay waits for, it gets no more
            changed.wait(held, mayGoOn);
            threadWaits = false;
        }
        if (stopped)
            throw StopBeside{};
    }

    // The caller: `told` lines replayed; wait until the thread got a good way
    // further, waits itself, or ended. Moves the area lines reported to
    // areaLines.
    Reached waitBeyond(std::int64_t told, AreaLines& areaLines)
    {
        std::unique_lock held(mutex);
        replayed = told;
        if (threadWaits)
            changed.notify_all();
        replayWanted = told + linesPerWakeUp;
        changed.wait(held, [&] {
            return reached.lines >= replayWanted || reached.ended || (threadWaits && reached.lines > told);
        });
        areaLines.append(waiting);
        return reached;
    }

    void stop()
    {
        {
            const std::lock_guard held(mutex);
            stopped = true;
        }
        changed.notify_all();
    }

    void take(std::int64_t lines, bool calledBeforeFirstLine, AreaLines& areaLines)
    {
        waiting.append(areaLines);
        reached.lines = lines;
        reached.calledBeforeFirstLine = calledBeforeFirstLine;
    }

    std::mutex mutex;
    std::condition_variable changed;
    Reached reached;
    AreaLines waiting;
    std::optional<std::int64_t> replayed; // none before the replay starts
    std::int64_t replayWanted = 0;        // the lines the replay waits for
    bool threadWaits = false;
    bool stopped = false;
};

namespace {

// The thread's progress: every so many lines it reports how far it got; the
// area blocks done are noted at their lines.
class ReportedProgress final : public PacedProgress {
public:
    ReportedProgress(const ConversionCounters& counters, PassLog& log) : counters_(counters), log_(log) {}

    void beforeAreaDone() override { areaLines_.push(counters_.recordsRead); }

    // The end of the thread, with every line begun.
    void end(std::exception_ptr failure)
    {
        log_.end(counters_.recordsRead, calledBeforeFirstLine_, counters_.recordsWritten, areaLines_,
                 std::move(failure));
    }

protected:
    // Before the line counted last is read: the ones before it are done. A
    // check before any line is counted is the pass telling of its start.
    int check(int) override
    {
        calledBeforeFirstLine_ = calledBeforeFirstLine_ || counters_.recordsRead == 0;
        const std::int64_t finished = std::max<std::int64_t>(counters_.recordsRead - 1, 0);
        log_.report(finished, calledBeforeFirstLine_, areaLines_);
        log_.keepNearReplay(finished);
        return linesPerReport;
    }

private:
    const ConversionCounters& counters_;
    PassLog& log_;
    AreaLines areaLines_;
    bool calledBeforeFirstLine_ = false;
};

// The replay: counters and progress told of the thread's lines as the pass
// would have told them.
class Retelling {
public:
    Retelling(ConversionCounters& counters, ProgressHook& progress, LinesCounted counted)
        : counters_(counters), progress_(progress), counted_(counted)
    {
    }

    std::int64_t told() const { return told_; }
    AreaLines& areaLines() { return areaLines_; }

    // Up to what the thread reached: the lines between two checks (and
    // before an area line) in bulk, the others one by one.
    void tellUpTo(const Reached& reached)
    {
        if (reached.calledBeforeFirstLine && !std::exchange(startTold_, true))
            progress_.beforeLine();
        while (told_ < reached.lines) {
            const std::int64_t areaLine = nextAreaLine().value_or(reached.lines + 1);
            const std::int64_t bulk = std::min({reached.lines - told_, areaLine - told_ - 1,
                                                static_cast<std::int64_t>(progress_.linesBeforeCheck())});
            if (bulk > 0) {
                count(bulk);
                progress_.passLines(static_cast<int>(bulk));
                continue;
            }
            count(1);
            progress_.beforeLine();
            while (nextAreaLine() == told_) {
                progress_.beforeAreaDone();
                ++counters_.areasDone;
                areaLine_.reset();
            }
        }
    }

private:
    std::optional<std::int64_t> nextAreaLine()
    {
        if (!areaLine_ && !areaLines_.empty())
            areaLine_ = areaLines_.pop();
        return areaLine_;
    }

    void count(std::int64_t lines)
    {
        counters_.recordsRead += lines;
        if (counted_ == LinesCounted::asReadAndConverted)
            counters_.recordsConverted += lines;
        told_ += lines;
    }

    ConversionCounters& counters_;
    ProgressHook& progress_;
    const LinesCounted counted_;
    AreaLines areaLines_;
    std::optional<std::int64_t> areaLine_; // the next one taken off areaLines_
    std::int64_t told_ = 0;
    bool startTold_ = false;
};

} // namespace

PassBeside::PassBeside(Lines lines, LinesCounted counted, std::function<void()> release)
    : log_(std::make_unique<PassLog>()), counted_(counted), release_(std::move(release))
{
    thread_ = threadWithoutProgramSignals([&log = *log_, lines = std::move(lines)] {
        ConversionCounters counters;
        ReportedProgress progress(counters, log);
        try {
            lines(counters, progress);
            progress.end(nullptr);
        } catch (...) {
            progress.end(std::current_exception());
        }
    });
}

PassBeside::~PassBeside()
{
    stop();
}

void PassBeside::stop()
{
    if (!thread_.joinable())
        return;
    log_->stop();
    if (release_)
        release_();
    thread_.join();
}

void PassBeside::replay(ConversionCounters& counters, ProgressHook progress)
{
    Retelling retelling(counters, progress, counted_);
    for (;;) {
        const Reached reached = log_->waitBeyond(retelling.told(), retelling.areaLines());
        retelling.tellUpTo(reached);
        if (reached.ended) {
            counters.recordsWritten += reached.recordsWritten;
            stop();
            if (reached.failure)
                std::rethrow_exception(reached.failure);
            return;
        }
    }
}
