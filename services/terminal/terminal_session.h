#pragma once

#include <string_view>

// Write every byte to the terminal, waiting while it takes no more (also when
// another program left it in non-blocking mode); gives up only on a terminal
// that has gone. Safe to call from a signal handler.
void writeToTerminal(int fd, std::string_view bytes);

// What the signals of the terminal and the system asked for since they were
// last taken.
struct SessionSignals {
    int terminating = 0; // the number of a signal that ends the program
    bool resized = false;
    bool suspendRequested = false;
    bool continued = false;
};

// The program's hold on its terminal: the keyboard in raw mode (keys arrive
// one by one, unechoed, Ctrl-C and Ctrl-Z still signals) and the signal
// handlers that keep the terminal usable whatever happens. Everything it
// changes is undone in reverse order when it ends, when the program exits,
// and on a fatal signal before the signal takes its course.
//
// The handlers only record a signal and wake whoever waits on wakeFd; the
// program acts on it when it next looks.
class TerminalSession {
public:
    TerminalSession(int inputFd, int outputFd);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // The output that puts the display back in its usual state, written to
    // the terminal whenever the session lets it go (also on a crash).
    void setLeaveText(std::string_view text);

    // Give the terminal back as it was found; nothing when already done.
    void leave();

    // Take the terminal again after leave.
    void enter();

    // Stop the process as the suspend key asks, with the terminal given back;
    // returns with the terminal taken again once the process is continued.
    void suspend();

    // Becomes readable when a signal has been recorded.
    int wakeFd() const;

    // Whether any signal waits to be taken: a cheap check, no system call.
    bool signalsPending() const;

    SessionSignals takeSignals();

private:
    void installHandlers();
    void restoreHandlers();
};
