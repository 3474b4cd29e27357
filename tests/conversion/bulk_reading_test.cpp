// The passes read most lines in bulk between two checks of the progress; a
// conversion must come out as a conversion read line by line does, and the
// progress must see at each check the counters it would have seen then.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_rig.h"
#include "support/every_few_lines.h"

namespace {

using namespace std::string_literals;

struct Outcome {
    std::string intermediate;
    std::string converted;
    ConversionCounters counters;
    std::vector<ConversionCounters> seen;
};

Outcome convert(const std::string& listing, const ListingType& type, int linesPerCheck)
{
    PassRig rig;
    EveryFewLines progress(linesPerCheck, rig.counters);
    PassFiles pass = rig.openListing(listing);
    if (type.markerLength != 0)
        countAreas(type, rig.counters, rig.files, pass, rig.listingName, progress);
    extractRecords(type, rig.counters, rig.files, pass, progress);
    std::string intermediate = rig.dir.read("FILES.TMP");
    reformatListing(type, rig.counters, rig.files, rig.names, progress);
    return {intermediate, rig.dir.read("FILES.BBS"), rig.counters, progress.seen};
}

bool sameCounters(const ConversionCounters& a, const ConversionCounters& b)
{
    return a.recordsRead == b.recordsRead && a.areasFound == b.areasFound && a.progressTotal == b.progressTotal &&
           a.areasDone == b.areasDone && a.recordsConverted == b.recordsConverted;
}

// A block of listing lines, repeated past several read buffers so that runs
// of lines meet every buffer boundary; `odd` holds lines the bulk reading
// must leave to the line-by-line reading.
std::string listingOf(const std::string& odd, std::size_t bytes = 300 * 1024)
{
    const std::string block = "File area 1: utilities\r\n"
                              "README  .TXT  Read this first\r\n"
                              "UNZIP   .EXE  Unpacks archives\r\n"
                              "               a description going on\r\n"
                              "\r\n"
                              "FILE    .A    A name with File area in it\r\n" +
                              odd + "PKZIP   .EXE  Packs\r\n";
    std::string listing;
    while (listing.size() < bytes)
        listing += block;
    return listing;
}

ListingType withMarker(int markerLength, const std::string& marker)
{
    ListingType type = standardType();
    type.markerLength = static_cast<std::int16_t>(markerLength);
    type.marker = marker;
    return type;
}

TEST(BulkReading, AConversionReadInBulkIsTheOneReadLineByLine)
{
    struct Case {
        const char* name;
        std::string listing;
        ListingType type;
    };
    const Case cases[] = {
        {"plain lines", listingOf(""), standardType()},
        {"a lone CR ending a record", listingOf("LONE    .CR   ends in CR alone\rNEXT    .TXT  after it\r\n"),
         standardType()},
        {"LFs and 0 bytes in lines", listingOf("LINE    .LF   holds\n an LF\r\nZERO  \0  .TXT  and a 0\r\n"s),
         standardType()},
        {"a marker at the line's end only", listingOf("ENDS    .TXT  in File area\r\n"), withMarker(12, "File area")},
        {"a marker never compared", listingOf(""), withMarker(3, "File area")},
        {"no areas", listingOf(""), typeWithoutAreas()},
        {"an end mark", listingOf("") + "\x1a" + "AFTER   .TXT  never read\r\n", standardType()},
        {"no final line end", listingOf("") + "LAST    .TXT  without its CR", standardType()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome byLine = convert(c.listing, c.type, 1);
        ASSERT_GT(byLine.counters.recordsConverted, 0);
        for (int linesPerCheck : {7, 64, 512}) {
            SCOPED_TRACE(linesPerCheck);
            const Outcome inBulk = convert(c.listing, c.type, linesPerCheck);
            EXPECT_EQ(inBulk.intermediate, byLine.intermediate);
            EXPECT_EQ(inBulk.converted, byLine.converted);
            EXPECT_TRUE(sameCounters(inBulk.counters, byLine.counters));
            ASSERT_GT(inBulk.seen.size(), 2U);
            for (std::size_t check = 0; check < inBulk.seen.size(); ++check)
                ASSERT_TRUE(sameCounters(inBulk.seen[check], byLine.seen[check * linesPerCheck])) << "check " << check;
        }
    }
}

} // namespace
