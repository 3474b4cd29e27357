#include "services/flow/thread_beside.h"

#include <csignal>
#include <utility>

#include <pthread.h>

#include "services/flow/terminating_signals.h"

std::thread threadWithoutProgramSignals(std::function<void()> work)
{
    sigset_t programSignals;
    sigemptyset(&programSignals);
    forEachTerminatingSignal([&](int signal) { sigaddset(&programSignals, signal); });
    for (int signal : faultSignals)
        sigaddset(&programSignals, signal);
    // A new thread starts with the mask of the thread that starts it.
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &programSignals, &before);
    std::thread thread(std::move(work));
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread;
}
