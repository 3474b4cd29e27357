#pragma once

#include <array>
#include <csignal>

// The catchable signals that end the program the way SIGTERM does: the files
// written so far closed, scratch files removed, then the program ends by the
// signal itself (endBySignal), which a shell shows as status 128 + the signal.
// The signals of a fault in the program itself (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGTRAP, SIGSYS) are not among them, and neither are the
// ones a write may raise (SIGPIPE, SIGXFSZ), which are ignored so that the
// write fails instead.
inline constexpr std::array terminatingSignals = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT, // never sent by the kernel, but kill can, and it ends a program all the same
#endif
};

// Every signal that ends the program the way SIGTERM does: the list above and
// the real-time signals, whose numbers are known only when it runs.
template <typename Action>
void forEachTerminatingSignal(Action action)
{
    for (int signal : terminatingSignals)
        action(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        action(signal);
}

// The signals of a fault in the program itself, after which it cannot go on:
// what it wrote is removed by the names prepared for it (removeFilesOnFault),
// then the signal takes its usual course (a core dump where it makes one).
inline constexpr std::array faultSignals = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

// The signals a write may raise (a file past the size limit, a pipe with no
// reader): ignored, so that the write fails and its failure is reported.
inline constexpr std::array writeSignals = {SIGXFSZ, SIGPIPE};
