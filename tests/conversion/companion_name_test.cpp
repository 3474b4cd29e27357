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
        {".X", "BBS", ".BBS"},
        {"D:\\DIR.X\\FILES.LST", "TMP", "D:\\DIR.X\\FILES.TMP"},
        {"DIR.X/A.B", "BBS", "DIR.X/A.BBS"},
        {"FILES.TMP", "TMP", "FILES.TMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(companionName(c.path, c.extension), c.companion);
    }
}

TEST(CompanionName, APathWhoseLastComponentHasNoDotBeforeItsLastCharacterFailsWithIllegalFunctionCall)
{
    // A dot in a directory's name is no extension of the listing's: it would
    // put the companions beside unrelated files in the parent directory.
    for (const char* path : {"LIST", "LIST.", "L", ".", "D:\\BOARD\\LIST", "D:\\DIR.X\\LIST", "DIR.X/FILES",
                             "..\\LIST", "FILES.LST\\", "A.B/C\\D"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(failureOf([&] { companionName(path, "TMP"); }), ErrorCode::illegalFunctionCall);
    }
}

} // namespace
