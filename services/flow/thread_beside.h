#pragma once

#include <functional>
#include <thread>

// A thread for work beside the program's own, which none of the signals that
// stop the program reach: they all go to the threads that check for them.
std::thread threadWithoutStopSignals(std::function<void()> work);
