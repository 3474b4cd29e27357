#include "services/text/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "services/flow/error_code.h"
#include "support/failure_code.h"

namespace {

template <typename Value> struct TextCase {
    Value value;
    const char* text;
};

template <typename Value, std::size_t count> void expectTexts(const TextCase<Value> (&cases)[count])
{
    for (const auto& row : cases) {
        EXPECT_EQ(numberText(row.value), row.text) << "value " << row.value;
    }
}

TEST(NumberTextTest, IntegersOfEveryWidthAreASignCharacterAndTheDigits)
{
    expectTexts<std::int16_t>({{0, " 0"}, {7, " 7"}, {-12, "-12"}, {120, " 120"}, {125, " 125"},
                               {32767, " 32767"}, {-32768, "-32768"}});
    expectTexts<std::int32_t>({{1234567, " 1234567"}, {-1, "-1"}, {INT32_MAX, " 2147483647"},
                               {INT32_MIN, "-2147483648"}});
    expectTexts<std::int64_t>({{0, " 0"}, {-1, "-1"}, {INT64_MAX, " 9223372036854775807"},
                               {INT64_MIN, "-9223372036854775808"}});
}

TEST(NumberTextTest, SinglesGiveTheTextsOfTheConversionTable)
{
    expectTexts<float>({
        {0.0f, " 0"},
        {1.0f, " 1"},
        {0.25f, " .25"},
        {0.5f, " .5"},
        {0.1f, " .1"},
        {0.05f, " .05"},
        {1.0f / 3.0f, " .3333333"},
        {2.0f / 3.0f, " .6666667"},
        {1.0f / 20.0f, " .05"},
        {3.0f / 40.0f, " .075"},
        {1.0f / 30.0f, " 3.333334E-02"},
        {1.0f / 12.0f, " 8.333334E-02"},
        {12.5f, " 12.5"},
        {100.0f, " 100"},
        {1E-07f, " .0000001"},
        {1E-08f, " 1E-08"},
        {1.5E-07f, " 1.5E-07"},
        {0.001f, " .001"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {10000000.0f, " 1E+07"},
        {-0.25f, "-.25"},
    });
}

// The ratios the progress panel cuts its percentage out of.
TEST(NumberTextTest, ProgressRatiosGiveTheTextsThePercentageIsCutFrom)
{
    expectTexts<float>({
        {1.0f / 3.0f, " .3333333"},
        {2.0f / 3.0f, " .6666667"},
        {0.999f, " .999"},
        {3.0f / 40.0f, " .075"},
        {1.0f / 30.0f, " 3.333334E-02"},
        {1.0f / 15.0f, " 6.666667E-02"},
        {0.005f, " .005"},
        {1.5f, " 1.5"},
        {3.0f / 16.0f, " .1875"},
        {3.0f / 30.0f, " .1"},
        {3.0f / 60.0f, " .05"},
        {0.0625f, " .0625"},
        {1.0f, " 1"},
    });
}

TEST(NumberTextTest, SingleRoundsHalfUpOnTheEighthDigitAndCarriesIntoANewDigit)
{
    expectTexts<float>({
        // 0.01 is stored as 0.009999999776...: the carry leaves a single digit.
        {0.01f, " .01"},
        // Just below 0.5: 0.49999997...
        {std::nextafter(0.5f, 0.0f), " .5"},
        // 1.2999999523...: the carry runs through the nines.
        {1.3f, " 1.3"},
        // 0.99999994...: an eighth digit below 5 leaves the nines.
        {std::nextafter(1.0f, 0.0f), " .9999999"},
        // Exactly 16777215: the eighth digit is 5.
        {16777215.0f, " 1.677722E+07"},
        {9999999.0f, " 9999999"},
        // 1E-06 is stored as 9.99999997...E-07 and 1E+11 as 99999997952: the
        // carry raises the power.
        {1E-06f, " .000001"},
        {1E+11f, " 1E+11"},
        {1E-04f, " .0001"},
    });
}

TEST(NumberTextTest, NegativeSinglesStartWithAMinus)
{
    expectTexts<float>({
        {-1.0f / 3.0f, "-.3333333"},
        {-12345678.0f, "-1.234568E+07"},
        {-1.0f / 30.0f, "-3.333334E-02"},
        {-100.0f, "-100"},
        {-0.0f, " 0"},
    });
}

TEST(NumberTextTest, SinglesAtTheEndsOfTheirRangeUseTwoExponentDigits)
{
    expectTexts<float>({
        // 1E+38 is stored as 9.99999968...E+37.
        {1E+38f, " 1E+38"},
        {FLT_MAX, " 3.402823E+38"},
        {FLT_MIN, " 1.175494E-38"},
        {1E-38f, " 9.999999E-39"},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
    });
}

TEST(NumberTextTest, DoublesKeepSixteenDigitsAndWriteTheirExponentWithD)
{
    expectTexts<double>({
        {0.0, " 0"},
        {0.1, " .1"},
        {-0.25, "-.25"},
        {12345678.9, " 12345678.9"},
        {1E15, " 1000000000000000"},
        {1E16, " 1D+16"},
        {0.0009765625, " .0009765625"},
        {1E-17, " 1D-17"},
        {1E100, " 1D+100"},
        {1E-100, " 1D-100"},
        {-1E100, "-1D+100"},
        {DBL_MAX, " 1.797693134862315D+308"},
        {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324"},
    });
}

TEST(NumberTextTest, DoubleDigitsAreCutAfterTheSixteenthWithoutRounding)
{
    expectTexts<double>({
        // 0.66666666666666662965...
        {2.0 / 3.0, " .6666666666666666"},
        // 0.29999999999999998889...
        {0.3, " .2999999999999999"},
        {1.0 / 3.0, " .3333333333333333"},
    });
}

TEST(NumberTextTest, RealsOutsideTheirRangeFailWithOverflow)
{
    EXPECT_EQ(failureOf([] { numberText(std::numeric_limits<float>::infinity()); }), ErrorCode::overflow);
    EXPECT_EQ(failureOf([] { numberText(-std::numeric_limits<double>::infinity()); }), ErrorCode::overflow);
    EXPECT_EQ(failureOf([] { numberText(std::numeric_limits<float>::quiet_NaN()); }), ErrorCode::overflow);
}

TEST(NumberTextTest, PrintedFormIsTheTextFormFollowedByOneBlank)
{
    EXPECT_EQ(printedForm(std::int16_t{12}), " 12 ");
    EXPECT_EQ(printedForm(std::int16_t{-5}), "-5 ");
    EXPECT_EQ(printedForm(std::int32_t{1234567}), " 1234567 ");
    EXPECT_EQ(printedForm(std::int64_t{INT64_MIN}), "-9223372036854775808 ");
    EXPECT_EQ(printedForm(0.25f), " .25 ");
    EXPECT_EQ(printedForm(1.0f / 30.0f), " 3.333334E-02 ");
}

} // namespace
