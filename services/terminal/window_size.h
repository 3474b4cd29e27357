#pragma once

#include <chrono>
#include <optional>
#include <string>

// The size of a terminal, in character cells.
struct TerminalSize {
    int rows = 0;
    int columns = 0;
};

// The terminal's size as the kernel knows it; zero when it knows none.
TerminalSize windowSize(int fd);

// The standard request to a terminal to resize its window (CSI 8 ; rows ;
// cols t), which xterm and several others honour and the rest ignore.
std::string resizeRequest(TerminalSize size);

// Ask the terminal on fd to grow to at least the given size and wait up to
// patience for its size to reach it. The size before, when the terminal grew;
// nothing when it did not (it ignores the request, or its window cannot
// grow), and the terminal is left as it is.
std::optional<TerminalSize> askToGrow(int fd, TerminalSize atLeast, std::chrono::milliseconds patience);
