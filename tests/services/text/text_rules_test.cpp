#include "services/text/text_rules.h"

#include <functional>
#include <random>
#include <string>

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

TEST(TextRules, HoldsTextFindsAPartAnywhere)
{
    struct Case {
        std::string_view text, part;
        bool holds;
    };
    for (Case c : {Case{"File Area 1", "File Area", true}, Case{"x File Area", "File Area", true},
                   Case{"File Are", "File Area", false}, Case{"FFile AreaX", "File Area", true},
                   Case{"file area", "File Area", false}, Case{"", "", true}, Case{"abc", "", true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(holdsText(c.text, c.part), c.holds);
    }
}

// Long texts are searched a block at a time: the part at every place of one,
// and false starts that share its first and last characters.
TEST(TextRules, HoldsTextFindsAPartAtEveryPlaceOfALongText)
{
    const std::string part = "File Area";
    for (std::size_t length = part.size(); length <= 50; ++length) {
        for (std::size_t place = 0; place + part.size() <= length; ++place) {
            std::string text(length, 'F');
            std::string falseStart = text;
            text.replace(place, part.size(), part);
            falseStart.replace(place, part.size(), "FileXArea");
            SCOPED_TRACE(std::to_string(place) + " of " + std::to_string(length));
            EXPECT_TRUE(holdsText(text, part));
            EXPECT_FALSE(holdsText(falseStart, part));
        }
    }
}

// Every search this machine can run against the plain one, over a text of
// few letters so that first and last characters often match where the whole
// part does not: parts of 1 to 12 characters cut from it, from every start,
// up to every end.
TEST(TextRules, EverySearchOfThisMachineFindsWhatThePlainSearchFinds)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> letter(0, 2);
    std::string text(200, 'a');
    for (char& byte : text)
        byte = static_cast<char>('a' + letter(random));
    ASSERT_GE(textFinds().size(), 2U);
    for (TextFind find : textFinds()) {
        for (std::size_t partLength = 1; partLength <= 12; ++partLength) {
            const std::string_view part = std::string_view(text).substr(150, partLength);
            for (std::size_t start = 0; start <= 100; start += 3) {
                for (std::size_t end = start; end <= text.size(); ++end) {
                    const std::string_view searched = std::string_view(text).substr(start, end - start);
                    ASSERT_EQ(find(searched, part), searched.find(part)) << partLength << " " << start << " " << end;
                }
            }
        }
        EXPECT_EQ(find("abc", ""), 0U);
        EXPECT_EQ(find("", "a"), std::string_view::npos);
    }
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
