#include "cycle/progress_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conversion/listing_conversion.h"
#include "support/screen_text.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

// The screen at every poll of the keyboard, with the number of asks of
// updateDue made by then: an update's drawing shows at the polls after it.
class PollRecorder : public ScriptedPlatform {
public:
    struct Poll {
        long asks;
        Screen screen;
    };
    std::vector<Poll> polls;

    Text pollKey(const Screen& screen) override
    {
        polls.push_back({updateAsks(), screen});
        return ScriptedPlatform::pollKey(screen);
    }
};

// The dot at column 10, the name from column 2, the description from 34.
const ListingType standard{"Standard listing", 10, 2, 34, 9, "File Area"};
const ListingType withoutAreas{"Plain list", 10, 2, 34, 0, ""};

std::string recordLine(int number)
{
    std::string name = "F" + std::to_string(number);
    name.resize(8, ' ');
    return " " + name + ".ZIP  12345  01-02-93  file " + std::to_string(number) + "\r\n";
}

// A listing of `areas` areas of `records` file records each, behind a page
// header. The first `markedRecords` records also hold the marker: they count
// as areas found but give no area block, so the bar stays below 100%.
std::string listingOf(int areas, int records, int markedRecords = 0)
{
    std::string listing = "                    Files available for download\r\n";
    int number = 0;
    for (int area = 1; area <= areas; ++area) {
        listing += "  File Area " + std::to_string(area) + " : Things\r\n";
        for (int record = 0; record < records; ++record, ++number) {
            std::string line = recordLine(number);
            if (number < markedRecords)
                line.insert(line.size() - 2, " File Area");
            listing += line;
        }
        listing += " ------------  ------  --------  ----------\r\n";
    }
    return listing;
}

struct Counts {
    std::int64_t recordsRead = 0;
    std::int64_t areasFound = 0;
    std::int64_t recordsConverted = 0;
};

// One conversion with the panel drawn as the passes run, from counts that
// stand where the case puts them, under a console due at the asks the
// pattern picks (at every ask when there is none).
struct PanelRun {
    TempDir dir;
    PollRecorder platform;
    Console console{platform};
    TextFile files;
    ConversionCounters counters;
    CycleState state;
    Screen underCompletion;
    std::string converted;

    PanelRun(const std::string& listing, const ListingType& type, const Counts& start,
             std::function<bool(long)> duePattern)
    {
        platform.dueAtAsk = std::move(duePattern);
        // The clock moves on by a hundredth at every ask, the same in every run.
        const auto tick = platform.dueAtAsk;
        platform.dueAtAsk = [this, tick](long ask) {
            platform.setTime(10, ask / 6000 % 60, ask / 100 % 60, ask % 100);
            return !tick || tick(ask);
        };
        platform.setTime(10, 0, 0);
        state.startTime = console.readClock();
        console.setColour(15);
        console.clearViewport();
        counters.recordsRead = start.recordsRead;
        counters.areasFound = start.areasFound;
        counters.recordsConverted = start.recordsConverted;

        dir.write("FILES.LST", listing);
        ConversionFiles opened = openConversionFiles(files, "FILES.LST");
        ProgressPanel panel(console, counters, state, [] { FAIL() << "no key was typed"; });
        runPasses(type, counters, files, opened, "FILES.LST", panel);
        panel.finish();
        underCompletion = console.screen();
        converted = dir.read("FILES.BBS");
    }
};

struct Case {
    const char* name;
    std::string listing;
    const ListingType* type;
    Counts start;
};

// Listings that reach each place where a skipped update could leave a mark:
// the percentage turning 0% again and leaving it (ratios in exponent form),
// counts gaining a digit, and a counts row so long that it wraps and moves
// the rows below it. A row of 57 characters and 23 digits just fits.
std::vector<Case> cases()
{
    constexpr std::int64_t e16 = 10'000'000'000'000'000;
    constexpr std::int64_t e17 = 10 * e16;
    constexpr std::int64_t e18 = 10 * e17;
    return {
        {"thirty areas", listingOf(30, 3), &standard, {}},
        {"four hundred areas", listingOf(400, 2), &standard, {}},
        {"records that hold the marker", listingOf(15, 4, 20), &standard, {}},
        {"no areas", listingOf(12, 9), &withoutAreas, {}},
        // Read back as an area-flag line, it raises areasDone after the last
        // update.
        {"a last record that starts with the area flag", listingOf(15, 4, 20) + "\xFB" + recordLine(99).substr(1),
         &standard, {}},
        {"a counts row that wraps once the records read gain a digit", listingOf(40, 3), &standard,
         {e17 - 300, 0, 1000}},
        {"a counts row that wraps once the areas found gain a digit", listingOf(12, 3), &standard,
         {2 * e16, 0, 10000}},
        {"a wrapped counts row", listingOf(40, 3), &standard, {e18 - 300, e18 - 5, e18 - 200}},
    };
}

const std::vector<std::pair<const char*, std::function<bool(long)>>> duePatterns = {
    {"never", [](long) { return false; }},
    {"every 7th ask", [](long ask) { return ask % 7 == 0; }},
    {"one ask in three", [](long ask) { return ask * 2654435761 % 3 == 0; }},
};

// Every panel the paced run showed at a poll is the one the per-line run
// showed at the poll after the same line's update.
void expectSamePanelsAtPolls(const PollRecorder& perLine, const PollRecorder& paced)
{
    ASSERT_FALSE(paced.polls.empty());
    for (std::size_t poll = 0; poll < paced.polls.size(); ++poll) {
        const long drawnAtAsk = poll == 0 ? 0 : paced.polls[poll - 1].asks;
        ASSERT_LT(static_cast<std::size_t>(drawnAtAsk), perLine.polls.size());
        const Screen& expected = perLine.polls[static_cast<std::size_t>(drawnAtAsk)].screen;
        ASSERT_TRUE(paced.polls[poll].screen.cells == expected.cells)
            << "poll " << poll << " after the update at ask " << drawnAtAsk << "\n"
            << rowText(paced.polls[poll].screen, 2) << "\n"
            << rowText(expected, 2);
    }
}

TEST(PacedPanel, ShowsWhatAnUpdatePerLineShowsAtEveryPollAndAtTheEnd)
{
    for (const Case& c : cases()) {
        const PanelRun perLine(c.listing, *c.type, c.start, nullptr);
        for (std::size_t ask = 0; ask < perLine.platform.polls.size(); ++ask)
            ASSERT_EQ(perLine.platform.polls[ask].asks, static_cast<long>(ask) + 1) << c.name;
        for (const auto& [patternName, pattern] : duePatterns) {
            SCOPED_TRACE(std::string(c.name) + ", due " + patternName);
            const PanelRun paced(c.listing, *c.type, c.start, pattern);
            EXPECT_LT(paced.platform.polls.size(), perLine.platform.polls.size());
            expectSamePanelsAtPolls(perLine.platform, paced.platform);
            for (int row = 1; row <= 6; ++row)
                EXPECT_EQ(rowText(paced.underCompletion, row), rowText(perLine.underCompletion, row)) << row;
            EXPECT_TRUE(paced.underCompletion.cells == perLine.underCompletion.cells);
            EXPECT_EQ(paced.converted, perLine.converted);
            EXPECT_EQ(paced.counters.recordsRead, perLine.counters.recordsRead);
        }
    }
}

// The key rule of an update per line, kept by a paced one: as many keys
// taken as lines were read, up to the first empty poll or ESC.
TEST(PacedPanel, TakesOneKeyPerLineReadSinceTheLastUpdate)
{
    ScriptedPlatform platform;
    Console console{platform};
    ConversionCounters counters;
    CycleState state;
    platform.dueAtAsk = [](long ask) { return ask == 5 || ask == 12; };
    int shutdowns = 0;
    ProgressPanel panel(console, counters, state, [&] { ++shutdowns; });
    platform.type("abcdefgh");
    for (int line = 1; line <= 5; ++line)
        panel.beforeLine();
    EXPECT_EQ(platform.keysLeft(), 3U);
    panel.finish();
    EXPECT_EQ(platform.keysLeft(), 3U); // no line since the last update
    panel.beforeLine();
    panel.beforeLine();
    panel.finish();
    EXPECT_EQ(platform.keysLeft(), 1U);

    platform.type("i\x1bjk");
    for (int line = 1; line <= 5; ++line)
        panel.beforeLine();
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(platform.keysLeft(), 2U); // h and i went before ESC, j and k stay
}

} // namespace
