#include "services/flow/failure_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FailureMessagesTest, TheOneLineFormJoinsTheReportsLinesWithBlanks)
{
    struct Case {
        int code;
        std::string line;
    };
    const Case cases[] = {
        {53, "A 'File not Found' error has occured."},
        {67, "I'm sorry, but nothing can be saved because the disk is FULL.  Either delete information off of the "
             "disk, or put in a new disk.  Thank-you."},
        {68, "You have tried to use a device is not available.  Connect the devise and try again.  This error most "
             "commonly happens when the printer is not hooked up."},
        {15, "Please notify the writer of this program, so that he can make corrections."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureMessageLine(static_cast<ErrorCode>(c.code)), c.line) << c.code;
}

} // namespace
