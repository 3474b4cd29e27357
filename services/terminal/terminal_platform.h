#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "services/clock/local_clock.h"
#include "services/console/console_platform.h"
#include "services/terminal/key_decoder.h"
#include "services/terminal/screen_renderer.h"
#include "services/terminal/terminal_codes.h"
#include "services/terminal/terminal_session.h"
#include "services/terminal/window_size.h"

// The console on the terminal the program was started from: the screen drawn
// at the terminal's top-left through its terminfo description, the keyboard
// queue read from the raw key bytes, the local time of day, and the exit
// with the screen left in place.
//
// The display follows the screen when the program waits for a key, when it
// ends, and at most refreshInterval apart while it polls; the keyboard is
// looked at no more often than inputCheckInterval while it polls, and a wait
// sleeps in the system until a key or a signal arrives. Work that polls as it
// goes is told to update once per tick of the coarse clock (a few
// milliseconds), far more often than the display follows, and at once when a
// signal is pending.
//
// Construction checks that standard input and output are a terminal that
// terminfo knows, of at least 80 x 25. A smaller one is asked to grow (the
// standard resize request) and given a moment to do so; one that stays small
// is refused with what to do about it, and so is any other unfit terminal:
// one line on standard error and exit status 1, before anything is drawn.
// A terminal that grew is asked for its earlier size at the end. Every way out, the
// signals that end a program included (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT and the
// others of terminating_signals.h, after which the program ends by the signal
// itself), first runs the owner's beforeLeaving, then gives the terminal back.
class TerminalPlatform : public ConsolePlatform {
public:
    static constexpr std::chrono::milliseconds refreshInterval{33};
    static constexpr std::chrono::milliseconds inputCheckInterval{3};
    // About a microsecond of reading between two asks of updateDue.
    static constexpr int linesPerCheck = 64;

    // How long a terminal too small for the screen may take to grow.
    static constexpr std::chrono::milliseconds growthPatience{500};

    explicit TerminalPlatform(std::function<void()> beforeLeaving);

    Text pollKey(const Screen& screen) override;
    Text waitForKey(const Screen& screen) override;
    bool updateDue() override;
    int linesPerUpdateCheck() const override { return linesPerCheck; }
    TimeOfDay timeOfDay() override;
    void soundBell() override;
    [[noreturn]] void endProgram(const Screen& screen, int status) override;

    // Leave on a fault nothing else handles: say why in one line on standard
    // error and exit with status 1.
    [[noreturn]] void abandon(std::string_view reason);

private:
    // A terminal fit to run on: its codes, and its size before it was asked
    // to grow, when it was.
    struct FitTerminal {
        TerminalCodes codes;
        std::optional<TerminalSize> earlierSize;
    };
    static FitTerminal fitTerminal();
    TerminalPlatform(std::function<void()> beforeLeaving, FitTerminal terminal);

    void refresh(const Screen& screen);
    void readKeys(KeyDecoder::Time now);
    void handleSignals(const Screen& screen);
    void followTerminalSize();
    void composeLeaveText();
    void giveTerminalBack();
    [[noreturn]] void leave(int status);
    [[noreturn]] void leaveBySignal(int signal);
    void send(const std::string& output);

    std::function<void()> beforeLeaving_;
    TerminalCodes codes_;
    std::optional<TerminalSize> earlierSize_;
    KeyDecoder decoder_;
    LocalClock clock_;
    ScreenRenderer renderer_;
    TerminalSession session_;
    std::string output_;
    KeyDecoder::Time lastRefresh_{};
    KeyDecoder::Time lastInputCheck_{};
    KeyDecoder::Time lastUpdateDue_{};
    TerminalSize size_;
    int lastShownRow_ = 0;
};
