#include "conversion/reformat_beside.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "conversion/reformat_pass.h"
#include "services/flow/error_code.h"
#include "services/flow/thread_beside.h"

namespace {

// How many lines the thread converts between two reports of how far it got.
constexpr int linesPerReport = 1024;
// How far the thread may run ahead of the replay, in lines: far enough not to
// wait on it, near enough that a stop at the replay leaves little done.
constexpr std::int64_t linesAheadOfReplay = 16 * linesPerReport;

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
    bool ended = false;
    std::int64_t recordsWritten = 0; // once it ended
    std::exception_ptr failure;
};

// How far the thread got, shared by the two threads.
class ReformatLog {
public:
    // The thread: lines finished so far and the lines among them that were
    // area headers (moved out).
    void report(std::int64_t lines, AreaLines& areaLines)
    {
        {
            const std::lock_guard held(mutex_);
            take(lines, areaLines);
        }
        changed_.notify_all();
    }

    // The thread, at its end: every line it began, the records it wrote and
    // the failure it met.
    void end(std::int64_t lines, std::int64_t recordsWritten, AreaLines& areaLines, std::exception_ptr failure)
    {
        {
            const std::lock_guard held(mutex_);
            take(lines, areaLines);
            reached_.ended = true;
            reached_.recordsWritten = recordsWritten;
            reached_.failure = std::move(failure);
        }
        changed_.notify_all();
    }

    // The thread: wait while it is too far ahead of the replay; raises
    // StopBeside once the thread is to stop.
    void keepNearReplay(std::int64_t lines)
    {
        std::unique_lock held(mutex_);
        changed_.wait(held, [&] {
            return stopped_ || (areaLines_.bytesWaiting() <= areaBytesWaiting &&
                                (!replayed_ || lines - *replayed_ <= linesAheadOfReplay));
        });
        if (stopped_)
            throw StopBeside{};
    }

    // The caller: `replayed` lines replayed; wait until the thread got
    // further or ended. Moves the area lines reported to areaLines.
    Reached waitBeyond(std::int64_t replayed, AreaLines& areaLines)
    {
        std::unique_lock held(mutex_);
        replayed_ = replayed;
        changed_.notify_all();
        changed_.wait(held, [&] { return reached_.lines > replayed || reached_.ended; });
        areaLines.append(areaLines_);
        return reached_;
    }

    void stop()
    {
        {
            const std::lock_guard held(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    void take(std::int64_t lines, AreaLines& areaLines)
    {
        areaLines_.append(areaLines);
        reached_.lines = lines;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    Reached reached_;
    AreaLines areaLines_;
    std::optional<std::int64_t> replayed_; // none before the replay starts
    bool stopped_ = false;
};

// The thread's progress: every so many lines it reports how far it got; the
// area blocks done are noted at their lines.
class ReportedProgress final : public PacedProgress {
public:
    ReportedProgress(const ConversionCounters& counters, ReformatLog& log) : counters_(counters), log_(log) {}

    void beforeAreaDone() override { areaLines_.push(counters_.recordsConverted); }

    // The end of the thread, with every line begun.
    void end(std::exception_ptr failure)
    {
        log_.end(counters_.recordsConverted, counters_.recordsWritten, areaLines_, std::move(failure));
    }

protected:
    // Before the line counted last is converted: the ones before it are done.
    int check(int) override
    {
        const std::int64_t finished = counters_.recordsConverted - 1;
        log_.report(finished, areaLines_);
        log_.keepNearReplay(finished);
        return linesPerReport;
    }

private:
    const ConversionCounters& counters_;
    ReformatLog& log_;
    AreaLines areaLines_;
};

} // namespace

struct ReformatBeside::Run {
    Run(const ListingType& type, ReformatFiles files) : type(type), files(files) {}

    const ListingType& type;
    ReformatFiles files;
    ReformatLog log;
    std::thread thread;
};

ReformatBeside::ReformatBeside(const ListingType& type, TextFile& files, const ConversionFiles& opened)
    : files_(files), opened_(opened)
{
    // Any refusal here is met again, in its place, by the usual pass.
    std::optional<FileHandle> follower;
    try {
        follower = files.openForFollowing(opened.names.intermediate, opened.pass.output);
        if (!follower)
            return;
        run_ = std::make_unique<Run>(type, ReformatFiles{*follower, files.openForReplacing(opened.names.converted)});
    } catch (const Failure&) {
        if (follower)
            files.closeFile(*follower);
        return;
    }
    files.setWorkBeside([this] { stopThread(); });
    Run& run = *run_;
    try {
        run.thread = threadWithoutProgramSignals([&run, &type, &files] {
            ConversionCounters counters;
            ReportedProgress progress(counters, run.log);
            try {
                convertIntermediateLines(type, counters, files.reader(run.files.input),
                                         files.writer(run.files.output), progress);
                progress.end(nullptr);
            } catch (...) {
                progress.end(std::current_exception());
            }
        });
    } catch (const std::system_error&) {
        files.setWorkBeside(nullptr); // no thread to be had: finish converts on the caller's thread
    }
}

ReformatBeside::~ReformatBeside()
{
    stopThread();
}

bool ReformatBeside::running() const
{
    return run_ != nullptr;
}

void ReformatBeside::stopThread()
{
    if (!run_ || !run_->thread.joinable())
        return;
    run_->log.stop();
    files_.endFollowing(run_->files.input);
    run_->thread.join();
    files_.setWorkBeside(nullptr);
}

void ReformatBeside::finish(ConversionCounters& counters, ProgressHook progress, const BeforePlacing& beforePlacing)
{
    // The passes one after the other open the intermediate file by its name
    // here, and meet what that open meets (the file gone, say).
    files_.closeFile(files_.openForReading(opened_.names.intermediate));
    if (run_->thread.joinable()) {
        const std::exception_ptr failure = replay(counters, progress);
        stopThread();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        const ReformatFiles& opened = run_->files;
        convertIntermediateLines(run_->type, counters, files_.reader(opened.input), files_.writer(opened.output),
                                 progress);
    }
    closeReformatFiles(files_, run_->files, opened_.names, counters, beforePlacing);
}

// Tell counters and progress of the thread's lines as the pass would have:
// each line counted before it is read, the lines between two checks (and
// before an area line) in bulk, an area block done at its line.
std::exception_ptr ReformatBeside::replay(ConversionCounters& counters, ProgressHook& progress)
{
    AreaLines areaLines;
    std::int64_t areaLine = 0; // the next one taken off areaLines; 0 for none (lines count from 1)
    std::int64_t replayed = 0;
    for (;;) {
        const Reached reached = run_->log.waitBeyond(replayed, areaLines);
        while (replayed < reached.lines) {
            if (areaLine == 0 && !areaLines.empty())
                areaLine = areaLines.pop();
            const std::int64_t bulk =
                std::min({reached.lines - replayed, (areaLine == 0 ? reached.lines + 1 : areaLine) - replayed - 1,
                          static_cast<std::int64_t>(progress.linesBeforeCheck())});
            const std::int64_t lines = std::max<std::int64_t>(bulk, 1);
            counters.recordsRead += lines;
            counters.recordsConverted += lines;
            replayed += lines;
            if (bulk > 0) {
                progress.passLines(static_cast<int>(bulk));
                continue;
            }
            progress.beforeLine();
            if (replayed == areaLine) {
                progress.beforeAreaDone();
                ++counters.areasDone;
                areaLine = 0;
            }
        }
        if (reached.ended) {
            counters.recordsWritten = reached.recordsWritten;
            return reached.failure;
        }
    }
}
