#include "services/text/number_parse.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

#include "services/flow/error_code.h"
#include "support/failure_code.h"

namespace {

using namespace std::string_view_literals;

struct ParseCase {
    std::string_view text;
    double value;
};

template <std::size_t count> void expectValues(const ParseCase (&cases)[count])
{
    for (const auto& row : cases) {
        EXPECT_EQ(parseNumber(row.text), row.value) << "text \"" << row.text << "\"";
    }
}

void expectParseFailure(ErrorCode expected, std::string_view text)
{
    EXPECT_EQ(failureOf([text] { parseNumber(text); }), expected) << "text \"" << text << "\"";
}

TEST(NumberParseTest, DecimalNumbersAreReadFromTheFrontAndTheRestIgnored)
{
    expectValues({
        {"12", 12},
        {"  12;more", 12},
        {"-3.5E2", -350},
        {"+5", 5},
        {".5", 0.5},
        {"5.", 5},
        {"1.2.3", 1.2},
        {"1e3", 1000},
        {"2D-2", 0.02},
        {"0.0625", 0.0625},
        {"12abc", 12},
        {"12D", 12},
    });
}

TEST(NumberParseTest, BlanksTabsAndLineEndsArePassedOver)
{
    expectValues({
        {" 7", 7},
        {"\t\n 5", 5},
        {"1 2", 12},
        {"7 8", 78},
        {"1\r\n2", 12},
        {"- 5", -5},
        {"1 . 5", 1.5},
        {"1E+ 2", 100},
        // A carriage return is passed over only inside a number.
        {"\r5", 0},
    });
}

TEST(NumberParseTest, TextsHoldingNoNumberGiveZero)
{
    expectValues({
        {"", 0},
        {"A", 0},
        {"!", 0},
        {"#", 0},
        {"\0;"sv, 0},
        {"-", 0},
        {".", 0},
        {";12", 0},
    });
}

TEST(NumberParseTest, HexadecimalAndOctalUpToFfffAreSixteenBitPatterns)
{
    expectValues({
        {"&H1F", 31},
        {"&h1f", 31},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H7FFF", 32767},
        {"&O17", 15},
        {"&o17", 15},
        {"&17", 15},
        {"&177777", -1},
        {"&", 0},
        {"&H", 0},
        {"&8", 0},
        // Blanks end the digits.
        {"&H1 F", 1},
        {"  &H10", 16},
    });
}

TEST(NumberParseTest, HexadecimalAboveFfffKeepsItsFullValue)
{
    expectValues({
        {"&H10000", 65536},
        {"&HFFFFFFFF", 4294967295.0},
        {"&O200000", 65536},
    });
    expectParseFailure(ErrorCode::overflow, "&H100000000");
}

TEST(NumberParseTest, TypeSuffixesFittingTheNumberAreAccepted)
{
    expectValues({
        {"25%", 25},
        {"100%", 100},
        {"0%", 0},
        {"5%", 5},
        {"33%", 33},
        {"25 %", 25},
        {"-32768%", -32768},
        {"32767%", 32767},
        {"2147483647&", 2147483647},
        {"-2147483648&", -2147483648.0},
        {"40000&", 40000},
        {"12.5#", 12.5},
        {"12.5!", 12.5},
        {"1E2#", 100},
        {"&H8000%", -32768},
        {"&H10000&", 65536},
    });
}

TEST(NumberParseTest, PercentAndAmpersandSuffixesNotFollowingAWholeNumberInRangeFail)
{
    for (const std::string_view text : {"1.5%", "40000%", "%", "  %", "-%", "5.%", "1E2%", "32768%", "-32769%",
                                        "2147483648&", "-2147483649&", "1.5&", "-&", "&H10000%"}) {
        expectParseFailure(ErrorCode::typeMismatch, text);
    }
}

TEST(NumberParseTest, OnlyTheFirstEighteenSignificantDigitsCount)
{
    // 2^53 + 1 lies halfway between two doubles: the nineteenth digit, which
    // would tip it upwards, is not read.
    EXPECT_EQ(parseNumber("9007199254740993.009"), 9007199254740992.0);
    EXPECT_EQ(parseNumber("9007199254740993.01"), 9007199254740994.0);
    EXPECT_EQ(parseNumber("0000000000000000000009007199254740993.009"), 9007199254740992.0);
    // Digits beyond the eighteenth in front of the point still scale it.
    EXPECT_DOUBLE_EQ(parseNumber("1234567890123456789012"), 1.234567890123456789e21);
}

TEST(NumberParseTest, ValuesBeyondTheDoubleRangeFailWithOverflow)
{
    for (const std::string_view text : {"1E309", "-1E309", "1D400", "1.8E308", "1E99999999999"}) {
        expectParseFailure(ErrorCode::overflow, text);
    }
    expectValues({
        {"1.7976931348623157E308", DBL_MAX},
        {"1E-99999999999", 0},
        {"0E99999", 0},
        {"4.9406564584124654D-324", std::numeric_limits<double>::denorm_min()},
    });
}

} // namespace
