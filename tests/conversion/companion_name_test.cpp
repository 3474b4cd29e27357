#include "conversion/companion_name.h"

#include <gtest/gtest.h>

#include "support/failure_code.h"

namespace {

CycleState stateFor(std::string_view path, std::string_view extension)
{
    CycleState state;
    state.enteredPath = path;
    state.companionExtension = extension;
    return state;
}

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
        CycleState state = stateFor(c.path, c.extension);
        replaceExtension(state);
        EXPECT_EQ(state.companionName, c.companion);
        EXPECT_EQ(state.enteredPath, c.path);
    }
}

TEST(CompanionName, APathWithNoDotBeforeItsLastCharacterFailsWithIllegalFunctionCall)
{
    for (const char* path : {"LIST", "LIST.", "L", ".", "D:\\BOARD\\LIST"}) {
        SCOPED_TRACE(path);
        CycleState state = stateFor(path, "TMP");
        EXPECT_EQ(failureOf([&] { replaceExtension(state); }), ErrorCode::illegalFunctionCall);
    }
}

} // namespace
