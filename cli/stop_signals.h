#pragma once

// Ctrl-C, SIGTERM and the other signals that end the program stop a batch
// run between two lines: the handler only records the signal, and the run
// looks at the record at every check of its progress.

// Ignore the signals a write may raise (a file past the size limit, a pipe
// with no reader), so that the write fails and is reported instead.
void ignoreWriteSignals();

// Record the terminating signals instead of dying of them; those ignored
// from the start stay ignored.
void catchStopSignals();

// On a fault in the program (SIGSEGV and the like), remove the files a
// conversion was writing before the signal takes its usual course.
void catchFaultSignals();

// The signal recorded since catchStopSignals, or 0.
int stopSignal();

// Thrown by a conversion that saw a stop signal; caught at the top of the run.
struct Stopped {
    int signal;
};

// Throw Stopped when a signal has been recorded. One load when none has.
inline void leaveOnStopSignal()
{
    if (const int signal = stopSignal(); signal != 0)
        throw Stopped{signal};
}
