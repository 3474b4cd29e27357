#include "cli/conversion_result.h"

#include <gtest/gtest.h>

namespace {

TEST(ConversionResultTest, JsonStringsKeepUtf8EscapeControlsAndKeepOtherBytesAsByteSurrogates)
{
    struct Case {
        std::string bytes;
        std::string json;
    };
    const Case cases[] = {
        {"FILES.LST", R"("FILES.LST")"},
        {"a \"b\" c\\d", R"("a \"b\" c\\d")"},
        {"tab\there\r\n", R"("tab\there\r\n")"},
        {std::string("\x01\x7f", 2), R"("\u0001\u007f")"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        // C1 controls written in UTF-8 are escaped like the C0 ones.
        {"\xC2\x9B" "2J\xC2\x85", R"("\u009b2J\u0085")"},
        // Code page 437 bytes and a cut sequence are no UTF-8: each byte is
        // kept as U+DC00 + byte, which Python's surrogateescape turns back.
        {"\x82\xE9t\xC3", R"("\udc82\udce9t\udcc3")"},
        // So are an overlong form, a surrogate and a raw C1 byte.
        {"\xC0\xAF\xED\xA0\x80\x9B", R"("\udcc0\udcaf\udced\udca0\udc80\udc9b")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonString(c.bytes), c.json) << c.bytes;
}

ConversionResult resultOf(ListingStatus status)
{
    ConversionResult result;
    result.listing = "in dir/FILES.LST";
    result.converted = "in dir/FILES.BBS";
    result.counters.recordsRead = 932;
    result.counters.areasFound = 8;
    result.counters.recordsConverted = 264;
    result.seconds = 1.25;
    result.status = status;
    return result;
}

TEST(ConversionResultTest, TheTextAndJsonFormsCarryTheSameCounts)
{
    const ConversionResult result = resultOf(ListingStatus::converted);
    EXPECT_EQ(resultLine(result),
              "in dir/FILES.LST -> in dir/FILES.BBS: 932 records read, 8 file areas, 264 records converted, 1.250 s");
    EXPECT_EQ(resultJson(result), R"({"listing":"in dir/FILES.LST","status":"converted","converted":"in dir/FILES.BBS",)"
                                  R"("recordsRead":932,"areasFound":8,"recordsConverted":264,"seconds":1.250,)"
                                  R"("warnings":[]})");
}

TEST(ConversionResultTest, AJsonObjectTellsTheStatusWithTheFailureOrTheWarnings)
{
    ConversionResult refused = resultOf(ListingStatus::refused);
    refused.warnings = {"line ends are \"LF\"", "second"};
    ConversionResult failed = resultOf(ListingStatus::failed);
    failed.converted.reset();
    failed.failure = ListingFailure{ErrorCode::fileNotFound, "FILES.LST: no such file (code 53)"};
    EXPECT_EQ(resultJson(refused),
              R"({"listing":"in dir/FILES.LST","status":"refused","converted":"in dir/FILES.BBS","recordsRead":932,)"
              R"("areasFound":8,"recordsConverted":264,"seconds":1.250,"warnings":["line ends are \"LF\"","second"]})");
    EXPECT_EQ(resultJson(failed), R"j({"listing":"in dir/FILES.LST","status":"failed","failure":{"code":53,)j"
                                  R"j("message":"FILES.LST: no such file (code 53)"},"converted":null,)j"
                                  R"j("recordsRead":932,"areasFound":8,"recordsConverted":264,"seconds":1.250,)j"
                                  R"j("warnings":[]})j");
}

} // namespace
