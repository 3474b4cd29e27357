#include "services/terminal/terminal_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal in its usual line mode, the session holding its far end.
class TerminalSessionTest : public ::testing::Test {
protected:
    int master = -1;
    int slave = -1;
    termios original{};

    void SetUp() override
    {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        tcgetattr(slave, &original);
        original.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
        original.c_iflag |= ICRNL | IXON;
        tcsetattr(slave, TCSANOW, &original);
    }
    void TearDown() override
    {
        close(master);
        close(slave);
    }
    termios modes() const
    {
        termios now{};
        tcgetattr(slave, &now);
        return now;
    }
    std::string written() const
    {
        char bytes[256];
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            return {};
        ssize_t count = read(master, bytes, sizeof bytes);
        return count > 0 ? std::string(bytes, static_cast<std::size_t>(count)) : std::string();
    }
};

TEST_F(TerminalSessionTest, KeysArriveRawWhileHeldAndTheModesComeBackAfter)
{
    {
        TerminalSession session(slave, slave);
        termios held = modes();
        EXPECT_EQ(held.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
        EXPECT_EQ(held.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_NE(held.c_lflag & ISIG, 0u); // Ctrl-C and Ctrl-Z still signal
        EXPECT_EQ(held.c_cc[VMIN], 1);
    }
    termios after = modes();
    EXPECT_EQ(after.c_lflag, original.c_lflag);
    EXPECT_EQ(after.c_iflag, original.c_iflag);
}

TEST_F(TerminalSessionTest, LeavingWritesTheLeaveTextOnceAndEnteringTakesTheTerminalAgain)
{
    TerminalSession session(slave, slave);
    session.setLeaveText("bye");
    session.leave();
    session.leave();
    EXPECT_EQ(written(), "bye");
    EXPECT_NE(modes().c_lflag & ICANON, 0u);
    session.enter();
    EXPECT_EQ(modes().c_lflag & ICANON, 0u);
}

TEST_F(TerminalSessionTest, ASignalIsOnlyRecordedAndWakesTheWait)
{
    TerminalSession session(slave, slave);
    EXPECT_FALSE(session.signalsPending());
    raise(SIGWINCH);
    raise(SIGTERM);
    EXPECT_TRUE(session.signalsPending());
    pollfd wake{session.wakeFd(), POLLIN, 0};
    EXPECT_EQ(poll(&wake, 1, 0), 1);
    SessionSignals signals = session.takeSignals();
    EXPECT_TRUE(signals.resized);
    EXPECT_EQ(signals.terminating, SIGTERM);
    EXPECT_FALSE(signals.suspendRequested);
    EXPECT_FALSE(session.signalsPending());
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    EXPECT_FALSE(session.takeSignals().resized);
}

TEST_F(TerminalSessionTest, ANewSessionStartsWithNoSignalsRecorded)
{
    {
        TerminalSession first(slave, slave);
        raise(SIGINT);
    }
    TerminalSession second(slave, slave);
    EXPECT_FALSE(second.signalsPending());
    EXPECT_EQ(second.takeSignals().terminating, 0);
}

TEST_F(TerminalSessionTest, AFatalSignalGivesTheTerminalBackBeforeTheProcessDies)
{
    EXPECT_EXIT(
        {
            TerminalSession session(slave, slave);
            session.setLeaveText("restored");
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(written(), "restored");
    EXPECT_NE(modes().c_lflag & ICANON, 0u);
}

TEST_F(TerminalSessionTest, AnExitWithoutLeavingStillGivesTheTerminalBack)
{
    EXPECT_EXIT(
        {
            static TerminalSession* session = new TerminalSession(slave, slave);
            session->setLeaveText("at exit");
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(written(), "at exit");
    EXPECT_NE(modes().c_lflag & ICANON, 0u);
}

TEST_F(TerminalSessionTest, EveryByteReachesATerminalLeftInNonBlockingMode)
{
    fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
    const std::string output(256 * 1024, 'x'); // far more than the terminal buffers
    std::size_t received = 0;
    // The far end starts reading only once the terminal buffer is full.
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        char bytes[4096];
        pollfd ready{master, POLLIN, 0};
        while (received < output.size() && poll(&ready, 1, 5000) > 0) {
            ssize_t count = read(master, bytes, sizeof bytes);
            if (count <= 0)
                break;
            received += static_cast<std::size_t>(count);
        }
    });
    writeToTerminal(slave, output);
    reader.join();
    EXPECT_EQ(received, output.size());
}

} // namespace
