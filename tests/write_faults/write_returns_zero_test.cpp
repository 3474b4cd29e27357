#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "services/files/line_writer.h"
#include "services/terminal/terminal_session.h"

// This program is linked with --wrap=write: every write() of the program's
// code comes here. While zeroWrites is set, the first call takes nothing and
// returns 0 (which no file system in use here does on its own), leaving a
// stale EINTR in errno as a real one may; any further call fails with EIO, so
// that code which retries shows in the count instead of hanging.
namespace {
bool zeroWrites = false;
int writeCalls = 0;
} // namespace

extern "C" ssize_t __real_write(int fd, const void* bytes, size_t count);

extern "C" ssize_t __wrap_write(int fd, const void* bytes, size_t count)
{
    if (!zeroWrites)
        return __real_write(fd, bytes, count);
    errno = ++writeCalls == 1 ? EINTR : EIO;
    return writeCalls == 1 ? 0 : -1;
}

namespace {

class WriteReturnsZero : public ::testing::Test {
protected:
    int descriptor = -1;

    void SetUp() override
    {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        descriptor = dup(fileno(file));
        std::fclose(file);
        zeroWrites = true;
        writeCalls = 0;
    }
    void TearDown() override
    {
        zeroWrites = false;
        close(descriptor);
    }
};

TEST_F(WriteReturnsZero, AFileWriteThatTakesNothingIsAFullDiskNotALoop)
{
    LineWriter writer(descriptor, 64);
    EXPECT_EQ(writer.writeLine("a line"), 0);
    EXPECT_EQ(writer.writeWaiting(), ENOSPC);
    EXPECT_EQ(writeCalls, 1);
}

TEST_F(WriteReturnsZero, ATerminalWriteThatTakesNothingGivesUpAtOnce)
{
    writeToTerminal(descriptor, "screen output");
    EXPECT_EQ(writeCalls, 1);
}

} // namespace
