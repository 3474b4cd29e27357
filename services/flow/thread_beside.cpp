#include "services/flow/thread_beside.h"

#include <csignal>
#include <utility>

#include <pthread.h>
#include <sched.h>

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

int processorsAvailable()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    // A machine of more processors than the set holds refuses to fill it.
    return sched_getaffinity(0, sizeof processors, &processors) != 0 ? CPU_SETSIZE : CPU_COUNT(&processors);
}

bool threadsRunSideBySide()
{
    return processorsAvailable() != 1;
}
