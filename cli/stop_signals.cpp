#include "cli/stop_signals.h"

#include <csignal>

#include "services/flow/terminating_signals.h"

namespace {

volatile std::sig_atomic_t recordedSignal = 0;

extern "C" void recordSignal(int signal)
{
    recordedSignal = signal;
}

void setAction(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    // A read or write the signal interrupts goes on instead of failing: the
    // run stops at its next line, not with a failure of the file.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

void ignoreWriteSignals()
{
    for (int signal : writeSignals)
        setAction(signal, SIG_IGN);
}

void catchStopSignals()
{
    forEachTerminatingSignal([](int signal) { setAction(signal, recordSignal); });
}

int stopSignal()
{
    return recordedSignal;
}
