#include "conversion/field_words.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace {

// The common form, two digits in each group, is told in one look; these
// stand on either side of it, and must be told as every other date is.
TEST(FieldWordsTest, aDateIsToldWhereverItsFormParts)
{
    struct Case {
        std::string_view text;
        std::size_t length;
    };
    const Case cases[] = {
        {"12-05-93", 8},    {"12/05/93 UTILITY", 8}, {"12-05-93\tx", 8}, {"12-05/93", 0},  {"12/05-93 ", 0},
        {"12-05-93*", 9},   {"12-05-93* x", 9},      {"12-05-93x", 0},   {"12-05-934", 0}, {"12-05-1993", 10},
        {"1-05-93", 7},     {"12-5-93", 0},          {"12-05-9", 0},     {"12.05.93", 0},  {"12-May-93", 9},
        {"9 Jun 88 x", 8},  {"12-0a-93", 0},         {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateLength(c.text), c.length) << "\"" << c.text << "\"";
}

} // namespace
