#include "cli/stop_signals.h"

#include <csignal>

#include <gtest/gtest.h>

namespace {

void (*handlerOf(int signal))(int)
{
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

void setHandler(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

TEST(StopSignalsTest, ASignalIgnoredFromTheStartStaysIgnoredAndTheOthersAreCaught)
{
    setHandler(SIGHUP, SIG_IGN);
    setHandler(SIGUSR2, SIG_DFL);
    catchStopSignals();
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    EXPECT_NE(handlerOf(SIGUSR2), SIG_DFL);
    EXPECT_NE(handlerOf(SIGUSR2), SIG_IGN);

    std::raise(SIGHUP);
    EXPECT_EQ(stopSignal(), 0);
    setHandler(SIGHUP, SIG_DFL);
}
