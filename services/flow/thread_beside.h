#pragma once

#include <functional>
#include <thread>

// A thread for work beside the program's own, which no signal sent to the
// program reaches: the ones that stop it and the fault signals go to the
// threads that handle them, so that a handler never runs beside the thread
// that draws the screen. (A fault of this thread's own still ends the
// program, by the signal's usual course, with no clean-up of its files.)
std::thread threadWithoutProgramSignals(std::function<void()> work);

// How many processors this process may run on (at least as many as an
// affinity set holds, on a machine of more).
int processorsAvailable();

// Whether this process may run on more than one processor: only then does a
// thread beside its own work at the same time rather than take turns with it.
bool threadsRunSideBySide();
