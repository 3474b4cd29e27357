#include "services/flow/signal_end.h"

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

constexpr int exitStatusForSignal = 128;

} // namespace

void endBySignal(int signal)
{
    std::fflush(nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    // Every signal this is called with ends a process by default; the status
    // a shell would show stands in should one ever come back.
    _exit(exitStatusForSignal + signal);
}
