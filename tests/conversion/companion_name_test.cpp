#include "conversion/companion_name.h"

#include <gtest/gtest.h>

#include "support/failure_code.h"

namespace {

TEST(CompanionName, ReplacesEverythingBehindTheLastDotThatIsNotTheFinalCharacter)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* companion;
    };
    const Case cases[] = {
        {"D:\\BOARD\\FILES.LST", "TMP", "D:\\BOARD\\FILES.TMP"},
        {"D:\\BOARD\\FILES.LST", "BBS", "D:\\BOARD\\FILES.BBS"},
        {"FILES.L", "TMP", "FILES.TMP"},
        {"FILES.LIST", "TMP", "FILES.TMP"},
        {"ARCHIVE.OLD.LST", "TMP", "ARCHIVE.OLD.TMP"},
        {"D:\\DIR.X\\LIST", "TMP", "D:\\DIR.TMP"},
        {"..\\LIST", "TMP", "..TMP"},
        {".X", "BBS", ".BBS"},
        {"FILES.TMP", "TMP", "FILES.TMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(companionName(c.path, c.extension), c.companion);
    }
}

TEST(CompanionName, APathWithNoDotBeforeItsLastCharacterFailsWithIllegalFunctionCall)
{
    for (const char* path : {"LIST", "LIST.", "L", ".", "D:\\BOARD\\LIST"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(failureOf([&] { companionName(path, "TMP"); }), ErrorCode::illegalFunctionCall);
    }
}

} // namespace
