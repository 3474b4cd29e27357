#include "services/terminal/terminal_session.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <span>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "services/flow/fault_cleanup.h"
#include "services/flow/terminating_signals.h"

namespace {

// The terminating signals end the program through its own exit path, the
// one every other end takes. Signals that the program acts on and goes on:
constexpr int controlSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// What the handlers may touch: flags, and plain data written by the program
// before a handler can need it (the leave text, published by its length).
struct HandlerState {
    volatile std::sig_atomic_t terminating = 0;
    volatile std::sig_atomic_t resized = 0;
    volatile std::sig_atomic_t suspendRequested = 0;
    volatile std::sig_atomic_t continued = 0;
    volatile std::sig_atomic_t pending = 0;
    volatile std::sig_atomic_t entered = 0;
    int wakeRead = -1;
    int wakeWrite = -1;
    int inputFd = -1;
    int outputFd = -1;
    termios original{};
    std::array<char, 512> leaveText{};
    volatile std::sig_atomic_t leaveLength = 0;
    std::array<struct sigaction, NSIG> previous{};
};
HandlerState state;

// Set the terminal's modes once what was written has gone out; a signal
// arriving during the drain does not stop it.
void setModes(const termios& modes)
{
    while (tcsetattr(state.inputFd, TCSADRAIN, &modes) != 0 && errno == EINTR) {
    }
}

// Async-signal-safe: write, poll and tcsetattr only.
void giveTerminalBack()
{
    if (!state.entered)
        return;
    state.entered = 0;
    const auto length = static_cast<std::size_t>(state.leaveLength);
    // The text is read only after its length, as it was written before it.
    std::atomic_signal_fence(std::memory_order_acquire);
    writeToTerminal(state.outputFd, std::string_view(state.leaveText.data(), length));
    setModes(state.original);
}

void recordSignal(int signal)
{
    int savedErrno = errno;
    if (signal == SIGWINCH)
        state.resized = 1;
    else if (signal == SIGTSTP)
        state.suspendRequested = 1;
    else if (signal == SIGCONT)
        state.continued = 1;
    else if (state.terminating == 0)
        state.terminating = signal;
    state.pending = 1;
    char wake = 0;
    [[maybe_unused]] ssize_t ignored = write(state.wakeWrite, &wake, 1);
    errno = savedErrno;
}

// A fault in the program: the files it was writing go and the terminal is put
// back, then the signal takes its usual course.
void handleFatalSignal(int signal)
{
    removeFilesOnFault();
    giveTerminalBack();
    // The handler was reset on entry: raising again takes the usual course.
    raise(signal);
}

void giveTerminalBackAtExit()
{
    giveTerminalBack();
}

void install(int signal, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &state.previous[static_cast<std::size_t>(signal)]);
}

void install(std::span<const int> signals, void (*handler)(int), int flags)
{
    for (int signal : signals)
        install(signal, handler, flags);
}

void restore(int signal)
{
    sigaction(signal, &state.previous[static_cast<std::size_t>(signal)], nullptr);
}

void restore(std::span<const int> signals)
{
    for (int signal : signals)
        restore(signal);
}

} // namespace

void writeToTerminal(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            pollfd writable{fd, POLLOUT, 0};
            poll(&writable, 1, -1);
        } else if (written == 0 || errno != EINTR) {
            return;
        }
    }
}

TerminalSession::TerminalSession(int inputFd, int outputFd)
{
    state.terminating = 0;
    state.resized = 0;
    state.suspendRequested = 0;
    state.continued = 0;
    state.pending = 0;
    tcgetattr(inputFd, &state.original);
    state.inputFd = inputFd;
    state.outputFd = outputFd;
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        state.wakeRead = wake[0];
        state.wakeWrite = wake[1];
    }
    static bool exitHookInstalled = false;
    if (!exitHookInstalled)
        std::atexit(giveTerminalBackAtExit);
    exitHookInstalled = true;
    installHandlers();
    enter();
}

TerminalSession::~TerminalSession()
{
    leave();
    restoreHandlers();
    close(state.wakeRead);
    close(state.wakeWrite);
    state.wakeRead = -1;
    state.wakeWrite = -1;
}

void TerminalSession::setLeaveText(std::string_view text)
{
    // A handler may read the text at any moment: it sees it empty while it
    // changes, never half-written. The fences keep the compiler from moving
    // the copy across the length's changes.
    state.leaveLength = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::size_t length = std::min(text.size(), state.leaveText.size());
    std::memcpy(state.leaveText.data(), text.data(), length);
    std::atomic_signal_fence(std::memory_order_release);
    state.leaveLength = static_cast<std::sig_atomic_t>(length);
}

void TerminalSession::leave()
{
    giveTerminalBack();
}

void TerminalSession::enter()
{
    termios raw = state.original;
    // Every key byte as typed: no line editing or echo, CR not turned into LF,
    // Ctrl-S, Ctrl-Q and Ctrl-V as keys. The signal keys keep their meaning.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    setModes(raw);
    state.entered = 1;
}

void TerminalSession::suspend()
{
    leave();
    struct sigaction stop {}, ours {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    state.continued = 0;
    enter();
}

int TerminalSession::wakeFd() const
{
    return state.wakeRead;
}

bool TerminalSession::signalsPending() const
{
    return state.pending != 0;
}

SessionSignals TerminalSession::takeSignals()
{
    state.pending = 0;
    char drain[64];
    while (read(state.wakeRead, drain, sizeof drain) > 0) {
    }
    SessionSignals taken;
    taken.terminating = state.terminating;
    taken.resized = state.resized != 0;
    taken.suspendRequested = state.suspendRequested != 0;
    taken.continued = state.continued != 0;
    state.resized = 0;
    state.suspendRequested = 0;
    state.continued = 0;
    return taken;
}

void TerminalSession::installHandlers()
{
    // No SA_RESTART: a signal must end a wait for input at once.
    forEachTerminatingSignal([](int signal) { install(signal, recordSignal, 0); });
    install(controlSignals, recordSignal, 0);
    install(faultSignals, handleFatalSignal, SA_RESETHAND | SA_NODEFER);
    install(writeSignals, SIG_IGN, 0);
}

void TerminalSession::restoreHandlers()
{
    restore(writeSignals);
    restore(faultSignals);
    restore(controlSignals);
    forEachTerminatingSignal([](int signal) { restore(signal); });
}
