#include "services/terminal/window_size.h"

#include <algorithm>
#include <thread>

#include <sys/ioctl.h>

#include "services/terminal/terminal_session.h"

namespace {

constexpr std::chrono::milliseconds sizeCheckInterval{10};

bool reaches(TerminalSize size, TerminalSize atLeast)
{
    return size.rows >= atLeast.rows && size.columns >= atLeast.columns;
}

} // namespace

TerminalSize windowSize(int fd)
{
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0)
        return {};
    return {size.ws_row, size.ws_col};
}

std::string resizeRequest(TerminalSize size)
{
    return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

std::optional<TerminalSize> askToGrow(int fd, TerminalSize atLeast, std::chrono::milliseconds patience)
{
    const TerminalSize before = windowSize(fd);
    const TerminalSize wanted{std::max(before.rows, atLeast.rows), std::max(before.columns, atLeast.columns)};
    writeToTerminal(fd, resizeRequest(wanted));
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (TerminalSize now = windowSize(fd); !reaches(now, atLeast); now = windowSize(fd)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            if (now.rows != before.rows || now.columns != before.columns)
                writeToTerminal(fd, resizeRequest(before)); // it grew, but not enough
            return std::nullopt;
        }
        std::this_thread::sleep_for(sizeCheckInterval);
    }
    return before;
}
