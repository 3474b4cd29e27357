#include "conversion/listing_survey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ListingSurveyTest, TellsLineFeedsAloneAndBinaryFromTheBytesBeforeTheEndMark)
{
    struct Case {
        const char* description;
        std::string bytes;
        bool lineFeedsAlone;
        bool binary;
    };
    const std::string record = " README  .TXT  1234  01-02-93  Read this first";
    const Case cases[] = {
        {"CR LF", record + "\r\n" + record + "\r\n", false, false},
        {"LF alone", record + "\n" + record + "\n", true, false},
        {"CR LF with a line feed inside a line", record + "\n | more\r\n" + record + "\r\n", false, false},
        {"CR alone", record + "\r" + record + "\r", false, false},
        {"colours, tabs and code page 437 glyphs", "\x1b[1;33m\xC9\xCD\xBB\t" + record + "\f\r\n", false, false},
        {"a NUL byte", record + std::string("\0\r\n", 3), false, true},
        {"mostly control bytes", record + "\r\n\x01\x02\r\n\x03\x04\r\n", false, true},
        {"half the lines control bytes", record + "\r\n\x01\x02\r\n", false, false},
        {"anything behind the end mark", record + "\r\n\x1a" + std::string("\0\n\n\n\x01", 5), false, false},
        {"nothing", "", false, false},
    };
    for (const Case& c : cases) {
        const ListingSurvey survey = surveyBytes(c.bytes);
        EXPECT_EQ(survey.lineEndsLfAlone(), c.lineFeedsAlone) << c.description;
        EXPECT_EQ(survey.looksBinary(), c.binary) << c.description;
    }
}

} // namespace
