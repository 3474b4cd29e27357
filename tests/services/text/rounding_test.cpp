#include "services/text/rounding.h"

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "services/flow/error_code.h"
#include "support/failure_code.h"

namespace {

struct RoundCase {
    double value;
    std::int32_t result;
};

TEST(NumberRoundingTest, HalfwayValuesGoToTheEvenNeighbour)
{
    constexpr RoundCase cases[] = {
        {12.5, 12}, {13.5, 14},  {2.5, 2},   {-0.5, 0},   {16.5, 16},        {49.5, 50},          {3.5, 4},
        {12.4, 12}, {12.6, 13},  {-2.5, -2}, {-3.5, -4},  {-2.6, -3},        {32767.4, 32767},    {-32768.5, -32768},
        {0.0, 0},   {6.25, 6},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(roundToInteger(row.value), row.result) << "value " << row.value;
        EXPECT_EQ(roundToLong(row.value), row.result) << "value " << row.value;
    }
}

TEST(NumberRoundingTest, IntegerResultsOutsideSixteenBitsFailWithOverflow)
{
    for (const double value : {32767.5, 32768.0, -32768.6, -32769.0, 1E10, -86399.0}) {
        EXPECT_EQ(failureOf([value] { roundToInteger(value); }), ErrorCode::overflow) << "value " << value;
    }
    EXPECT_EQ(failureOf([] { roundToInteger(std::nan("")); }), ErrorCode::overflow);
}

TEST(NumberRoundingTest, LongResultsKeepThirtyTwoBits)
{
    EXPECT_EQ(roundToLong(86399.5), 86400);
    EXPECT_EQ(roundToLong(-86399.0), -86399);
    EXPECT_EQ(roundToLong(2147483646.5), 2147483646);
    EXPECT_EQ(roundToLong(-2147483648.5), INT32_MIN);
    for (const double value : {2147483647.5, -2147483649.0, 1E300}) {
        EXPECT_EQ(failureOf([value] { roundToLong(value); }), ErrorCode::overflow) << "value " << value;
    }
}

} // namespace
