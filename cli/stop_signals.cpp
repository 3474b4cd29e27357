#include "cli/stop_signals.h"

#include <csignal>

#include "services/flow/fault_cleanup.h"
#include "services/flow/terminating_signals.h"

namespace {

volatile std::sig_atomic_t recordedSignal = 0;

extern "C" void recordSignal(int signal)
{
    recordedSignal = signal;
}

// The handler was reset on entry: raising again takes the usual course.
extern "C" void removeFilesAndDie(int signal)
{
    removeFilesOnFault();
    std::raise(signal);
}

// A read or write the signal interrupts goes on instead of failing: the run
// stops at its next line, not with a failure of the file.
void setAction(int signal, void (*handler)(int), int flags = SA_RESTART)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

void ignoreWriteSignals()
{
    for (int signal : writeSignals)
        setAction(signal, SIG_IGN);
}

// A signal ignored when the program started (under nohup, or in a script's
// background job) stays ignored, as the caller asked.
void catchStopSignals()
{
    forEachTerminatingSignal([](int signal) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler != SIG_IGN)
            setAction(signal, recordSignal);
    });
}

void catchFaultSignals()
{
    for (int signal : faultSignals)
        setAction(signal, removeFilesAndDie, SA_RESETHAND | SA_NODEFER);
}

int stopSignal()
{
    return recordedSignal;
}
