#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "conversion/conversion_counters.h"
#include "conversion/progress_hook.h"

struct PassLog;

// How a pass counts the lines it reads: every pass counts them as read; the
// reformatting counts them as converted too.
enum class LinesCounted { asRead, asReadAndConverted };

// The lines of one pass on a thread of its own, with counters of their own and
// a progress that notes how far they got: every so many lines, and each area
// block done at its line. Once the passes before it are told, the caller's
// thread replays that to its own counters and progress exactly as the pass
// would have told them there: each line counted before it is read, the lines
// between two checks in bulk, an area block done at its line. So the caller's
// progress sees the counters as they stand at moments of a run of one pass
// after the other and stops the conversion (a key, a signal) just as there;
// once its replay has begun, the thread runs only a short way ahead of it.
class PassBeside {
public:
    // The pass's lines, run with the thread's counters and progress.
    using Lines = std::function<void(ConversionCounters& counters, ProgressHook progress)>;

    // Start the thread. release lets it go on where it may wait on something
    // else than the replay (a file it follows). Raises std::system_error when
    // no thread can be had.
    PassBeside(Lines lines, LinesCounted counted, std::function<void()> release = {});
    // Stops the thread, when it runs, and waits for it.
    ~PassBeside();
    PassBeside(const PassBeside&) = delete;
    PassBeside& operator=(const PassBeside&) = delete;

    // Tell counters and progress of the pass as it would have told them, up
    // to its end, then wait for the thread; raise what the pass raised, once
    // its lines up to the failing one are told.
    void replay(ConversionCounters& counters, ProgressHook progress);

    // Tell the thread to stop and wait for it; nothing once it was waited for.
    void stop();

private:
    std::unique_ptr<PassLog> log_;
    LinesCounted counted_;
    std::function<void()> release_;
    std::thread thread_;
};
