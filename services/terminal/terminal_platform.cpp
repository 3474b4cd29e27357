#include "services/terminal/terminal_platform.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include "services/flow/signal_end.h"

namespace {

constexpr int inputFd = STDIN_FILENO;
constexpr int outputFd = STDOUT_FILENO;
constexpr std::size_t readSize = 4096;

// Say why in one line on standard error and exit with status 1.
[[noreturn]] void refuseTerminal(std::string_view reason)
{
    std::fprintf(stderr, "zorlx: %.*s\n", static_cast<int>(reason.size()), reason.data());
    std::exit(1);
}

// Whether the user's locale encodes characters in UTF-8. The locale is set
// back to "C" afterwards: nothing else in the program may depend on it.
bool localeIsUtf8()
{
    std::setlocale(LC_CTYPE, "");
    bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

// The refusal of a terminal that stays smaller than the screen, with how to
// make it large enough.
[[noreturn]] void refuseSize(TerminalSize size)
{
    const TerminalSize needed{std::max(size.rows, screenRows), std::max(size.columns, screenColumns)};
    refuseTerminal("the terminal has " + std::to_string(size.columns) + " columns and " + std::to_string(size.rows) +
                   " rows; " + std::to_string(screenColumns) + " by " + std::to_string(screenRows) +
                   " are needed: make it larger, for instance with 'resize -s " + std::to_string(needed.rows) +
                   " " + std::to_string(needed.columns) + "' (from xterm's tools) or in the terminal's settings");
}

// The codes of a terminal fit to run on; refuses any other before anything is
// drawn.
TerminalCodes checkedTerminalCodes()
{
    if (!isatty(inputFd) || !isatty(outputFd))
        refuseTerminal("standard input and output must be a terminal");
    if (!loadTerminfo(outputFd)) {
        const char* name = std::getenv("TERM");
        refuseTerminal(std::string("the terminal type \"") + (name ? name : "") + "\" is not known to terminfo");
    }
    TerminalCodes codes = terminfoCodes(localeIsUtf8());
    if (!codes.moveCursor)
        refuseTerminal("the terminal cannot place its cursor");
    return codes;
}

// A cheap monotonic clock: read without a system call.
KeyDecoder::Time now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &time);
    return std::chrono::duration_cast<KeyDecoder::Time>(std::chrono::seconds(time.tv_sec) +
                                                        std::chrono::nanoseconds(time.tv_nsec));
}

// The last row of the screen that shows anything, a glyph or a background
// colour; 0 for a blank screen.
int lastShownRow(const Screen& screen)
{
    constexpr std::uint8_t blankGlyphs[] = {0, ' ', 255};
    for (int row = screenRows; row >= 1; --row)
        for (int column = 1; column <= screenColumns; ++column) {
            Cell cell = screen.at(row, column);
            bool blank = std::ranges::find(blankGlyphs, cell.character) != std::end(blankGlyphs);
            if (!blank || backgroundOf(cell.attribute) != 0)
                return row;
        }
    return 0;
}

KeyDecoder makeDecoder(const TerminalCodes& codes)
{
    KeyDecoder decoder(codes.unicode);
    for (const auto& [sequence, key] : codes.keySequences)
        decoder.addSequence(sequence, key);
    return decoder;
}

} // namespace

TerminalPlatform::TerminalPlatform(std::function<void()> beforeLeaving)
    : TerminalPlatform(std::move(beforeLeaving), fitTerminal())
{
}

TerminalPlatform::TerminalPlatform(std::function<void()> beforeLeaving, FitTerminal terminal)
    : beforeLeaving_(std::move(beforeLeaving)), codes_(std::move(terminal.codes)), earlierSize_(terminal.earlierSize),
      decoder_(makeDecoder(codes_)), renderer_(codes_), session_(inputFd, outputFd)
{
    followTerminalSize();
}

TerminalPlatform::FitTerminal TerminalPlatform::fitTerminal()
{
    FitTerminal terminal{checkedTerminalCodes(), std::nullopt};
    const TerminalSize size = windowSize(outputFd);
    if (size.rows < screenRows || size.columns < screenColumns) {
        terminal.earlierSize = askToGrow(outputFd, {screenRows, screenColumns}, growthPatience);
        if (!terminal.earlierSize)
            refuseSize(size);
    }
    return terminal;
}

Text TerminalPlatform::pollKey(const Screen& screen)
{
    if (session_.signalsPending())
        handleSignals(screen);
    KeyDecoder::Time time = now();
    if (time - lastInputCheck_ >= inputCheckInterval) {
        lastInputCheck_ = time;
        pollfd input{inputFd, POLLIN, 0};
        if (poll(&input, 1, 0) > 0)
            readKeys(time);
        decoder_.expire(time);
    }
    if (time - lastRefresh_ >= refreshInterval)
        refresh(screen);
    return decoder_.takeKey();
}

Text TerminalPlatform::waitForKey(const Screen& screen)
{
    refresh(screen);
    while (!decoder_.hasKey()) {
        int timeout = -1;
        if (auto deadline = decoder_.deadline())
            timeout = static_cast<int>(std::max<long long>((*deadline - now()).count(), 1));
        pollfd waits[] = {{inputFd, POLLIN, 0}, {session_.wakeFd(), POLLIN, 0}};
        int ready = poll(waits, 2, timeout);
        if (session_.signalsPending())
            handleSignals(screen);
        KeyDecoder::Time time = now();
        if (ready > 0 && waits[0].revents != 0)
            readKeys(time);
        decoder_.expire(time);
    }
    return decoder_.takeKey();
}

bool TerminalPlatform::updateDue()
{
    if (session_.signalsPending())
        return true;
    const KeyDecoder::Time time = now();
    if (time == lastUpdateDue_)
        return false;
    lastUpdateDue_ = time;
    return true;
}

TimeOfDay TerminalPlatform::timeOfDay()
{
    return clock_.now();
}

void TerminalPlatform::soundBell()
{
    send(codes_.bell);
}

void TerminalPlatform::endProgram(const Screen& screen, int status)
{
    refresh(screen);
    leave(status);
}

void TerminalPlatform::abandon(std::string_view reason)
{
    giveTerminalBack();
    refuseTerminal(reason);
}

void TerminalPlatform::refresh(const Screen& screen)
{
    output_.clear();
    renderer_.render(screen, output_);
    send(output_);
    lastRefresh_ = now();
    if (int shownRow = lastShownRow(screen); shownRow != lastShownRow_) {
        lastShownRow_ = shownRow;
        composeLeaveText();
    }
}

void TerminalPlatform::readKeys(KeyDecoder::Time time)
{
    char bytes[readSize];
    ssize_t count = read(inputFd, bytes, sizeof bytes);
    if (count > 0)
        decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)), time);
    else if (count == 0 || errno != EINTR)
        leaveBySignal(SIGHUP); // the terminal has gone away: a hang-up
}

void TerminalPlatform::handleSignals(const Screen& screen)
{
    SessionSignals signals = session_.takeSignals();
    if (signals.terminating != 0)
        leaveBySignal(signals.terminating);
    if (signals.suspendRequested) {
        session_.suspend();
        renderer_.redrawAll();
    }
    if (signals.continued) {
        session_.enter();
        renderer_.redrawAll();
    }
    if (signals.resized)
        followTerminalSize();
    if (signals.suspendRequested || signals.continued || signals.resized)
        refresh(screen);
}

// Draw everything again at the terminal's present size.
void TerminalPlatform::followTerminalSize()
{
    size_ = windowSize(outputFd);
    if (size_.rows <= 0 || size_.columns <= 0)
        size_ = {screenRows, screenColumns};
    renderer_.resize(size_.rows, size_.columns);
    renderer_.redrawAll();
    composeLeaveText();
}

// Leave the cursor at the start of the row below the last one that shows
// anything, so that the shell's prompt comes below the screen, never over it
// and without scrolling any of it away; only a screen that shows something on
// the terminal's last row makes room with a line feed.
void TerminalPlatform::composeLeaveText()
{
    std::string leaveText;
    renderer_.appendRestore(leaveText);
    int lastRow = std::min({lastShownRow_, size_.rows, screenRows}); // counted from 1
    if (lastRow < size_.rows) {
        leaveText += codes_.moveCursor(lastRow, 0); // counted from 0: the row below
    } else {
        leaveText += codes_.moveCursor(lastRow - 1, 0);
        // Column 0 already: a line feed alone reaches the next row's start
        // whatever the terminal does with it.
        leaveText += "\n";
    }
    session_.setLeaveText(leaveText);
}

// Close the files, then put the terminal back as it was found, its size
// included.
void TerminalPlatform::giveTerminalBack()
{
    beforeLeaving_();
    session_.leave();
    if (earlierSize_)
        send(resizeRequest(*earlierSize_));
    earlierSize_.reset();
}

void TerminalPlatform::leave(int status)
{
    giveTerminalBack();
    std::exit(status);
}

void TerminalPlatform::leaveBySignal(int signal)
{
    giveTerminalBack();
    endBySignal(signal);
}

void TerminalPlatform::send(const std::string& output)
{
    writeToTerminal(outputFd, output);
}
