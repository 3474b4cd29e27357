#include "services/text_rules.h"

#include <functional>

#include <gtest/gtest.h>

#include "support/failure_code.h"

namespace {

TEST(TextRules, TrimLeadingRemovesOnlyLeadingBlanks)
{
    EXPECT_EQ(trimLeading(" .25"), ".25");
    EXPECT_EQ(trimLeading("  a b  "), "a b  ");
    EXPECT_EQ(trimLeading("    "), "");
    EXPECT_EQ(trimLeading(""), "");
    EXPECT_EQ(trimLeading("\t x"), "\t x");
}

TEST(TextRules, UpperCaseChangesOnlyTheLettersAToZ)
{
    EXPECT_EQ(upperCase("d:\\bbs\\files.lst"), "D:\\BBS\\FILES.LST");
    std::string others = "09 !{}`~@[\x80\xE4\xFF";
    EXPECT_EQ(upperCase(others), others);
}

TEST(TextRules, CuttingFollowsTheCountAndPositionRules)
{
    struct Case {
        std::string_view result, expected;
    };
    for (Case c : {Case{midPart(".25", 2, 2), "25"}, Case{midPart(".5", 2, 2), "5"}, Case{midPart("abc", 4, 1), ""},
                   Case{midPart("abc", 3, 0), ""}, Case{midPart("abcdef", 2, 100), "bcdef"},
                   Case{leftPart("abc", 5), "abc"}, Case{leftPart("abc", 0), ""}, Case{leftPart("abc", 2), "ab"},
                   Case{rightPart("abc", 0), ""}, Case{rightPart("abc", 2), "bc"}, Case{rightPart("abc", 9), "abc"}})
        EXPECT_EQ(c.result, c.expected);
}

TEST(TextRules, NegativeCountsAndStartsBelow1Fail)
{
    for (auto failing : std::initializer_list<std::function<void()>>{
             [] { midPart("abc", 0, 1); }, [] { midPart("abc", 1, -1); }, [] { leftPart("abc", -1); },
             [] { rightPart("abc", -1); }, [] { repeatChar(-1, 205); }, [] { repeatChar(3, ""); },
             [] { charText(256); }, [] { charText(-1); }})
        EXPECT_EQ(failureOf(failing), ErrorCode::illegalFunctionCall);
}

TEST(TextRules, RepeatTakesTheLowByteOrTheFirstCharacter)
{
    EXPECT_EQ(repeatChar(0, 178), "");
    EXPECT_EQ(repeatChar(50, 178), std::string(50, '\xB2'));
    EXPECT_EQ(repeatChar(3, 0x141), "AAA");
    EXPECT_EQ(repeatChar(80, "\xCDxyz"), std::string(80, '\xCD'));
    EXPECT_EQ(charText(251), "\xFB");
}

TEST(TextRules, JoiningStopsAtTheLongestText)
{
    std::string half(16384, 'a');
    EXPECT_EQ(joinTexts(half, std::string(16383, 'b')).size(), maxTextLength);
    EXPECT_EQ(failureOf([&] { joinTexts(half, half); }), ErrorCode::illegalFunctionCall);

    Text buffer = "old content";
    EXPECT_EQ(joinInto(buffer, {"a", "", "bc"}), "abc");
    EXPECT_EQ(failureOf([&] { joinInto(buffer, {half, "x", half}); }), ErrorCode::illegalFunctionCall);
}

} // namespace
