#include "conversion/rich_chunks_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "conversion/rich_passes.h"
#include "conversion/types_file.h"
#include "services/flow/error_code.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

RichLayout layoutOf(const std::string& declaration)
{
    const TypesFile file = parseTypesFile("[[type]]\nname = \"T\"\n" + declaration);
    EXPECT_TRUE(file.faults.empty()) << file.faults.front().message;
    return *file.types.front().layout;
}

// Records, records of two lines, continuations, noise and headers of several
// forms, some told by the lines around them.
const RichLayout layout = layoutOf(
    "name_column = 1\nfields = [\"size\", \"date\"]\ndescription_column = 30\nignore = [\"Total\"]\n"
    "[type.continuation]\nindent = 29\nprefix = \"|\"\n"
    "[[type.header]]\nform = \"between-rules\"\n[[type.header]]\nform = \"bracketed\"\n"
    "[[type.header]]\nform = \"anywhere\"\ntext = \"Area\"\n");

// A listing of `lines` lines of the layout's kinds, some of them ending in a
// lone CR or holding a LF or a byte 0, some long enough to lie across two of
// the reader's buffers.
std::string listingOf(int lines)
{
    const std::string kinds[] = {
        "PKZIP.EXE   123,456 01-02-93  The zipper\r\n"s,
        "                             of all zippers\r\n"s,
        "   | a bar\r"s,
        "------------------------------\r\n"s,
        " Utilities\n and more\r\n"s,
        "------------------------------\r\n"s,
        "NODESC.ZIP  1 01-02-93\r\n"s,
        "                             its description\r\n"s,
        "=====[ Games ]=====\r\n"s,
        "Total: 2 files\r\n"s,
        "Total\n\rread as one line, which a skip to its CR would split\r\n"s,
        "File Area 3\r\n"s,
        "READ\0ME.TXT 12 01-02-93  with a zero byte\r\n"s,
        ""s,
    };
    std::string listing;
    for (int line = 0; line < lines; ++line) {
        const std::string& kind = kinds[static_cast<std::size_t>(line) % std::size(kinds)];
        if (kind.empty())
            listing += "LONG.ZIP 1 01-01-90 " + std::string(20000 + line, 'x') + "\r\n";
        else
            listing += kind;
    }
    return listing;
}

// A progress checked every few lines that notes the counters at each check
// and at each area, and can stop the pass at a check as a key would.
class NotingProgress final : public PacedProgress {
public:
    NotingProgress(const ConversionCounters& counters, int stopAtCheck = -1)
        : counters_(counters), stopAtCheck_(stopAtCheck)
    {
    }

    std::vector<std::tuple<char, std::int64_t, std::int64_t>> seen; // what, lines read, areas done

    void beforeAreaDone() override { note('a'); }

protected:
    int check(int) override
    {
        note('c');
        if (++checks_ == stopAtCheck_)
            throw std::runtime_error("stopped");
        return 7;
    }

private:
    const ConversionCounters& counters_;
    const int stopAtCheck_;
    int checks_ = 0;

    void note(char what) { seen.emplace_back(what, counters_.recordsRead, counters_.areasDone); }
};

struct Extracted {
    std::string intermediate;
    decltype(NotingProgress::seen) seen;
    std::int64_t recordsRead = 0;
    std::int64_t areasDone = 0;
    std::optional<ErrorCode> failure;

    bool operator==(const Extracted&) const = default;
};

// The extraction of the listing, its chunks decided ahead in the shape given
// or, with none, every line by the pass itself.
Extracted extract(const std::string& bytes, std::optional<ChunksAheadShape> shape)
{
    TempDir dir;
    dir.write("FILES.LST", bytes);
    TextFile files;
    ConversionCounters counters;
    NotingProgress progress(counters);
    const FileHandle input = files.openForReading("FILES.LST");
    const FileHandle output = files.openForWriting("FILES.TMP");
    ListingAgain again;
    if (shape)
        again = {&files, "FILES.LST", *shape};
    Extracted extracted;
    extracted.failure = failureOf(
        [&] { extractRichRecordLines(layout, counters, files.reader(input), files.writer(output), progress, again); });
    files.closeAllFiles();
    extracted.intermediate = dir.read("FILES.TMP");
    extracted.seen = progress.seen;
    extracted.recordsRead = counters.recordsRead;
    extracted.areasDone = counters.areasDone;
    return extracted;
}

// Chunks of a few lines to a few hundred, warm-ups from none (most chunks
// then start from another state than the lines before left, and the pass
// decides them itself) to several chunks long.
const ChunksAheadShape shapes[] = {{1, 64, 4096}, {3, 300, 0}, {2, 7, 0},
                                   {2, 1000, 200}, {4, 7, 16}, {2, 100000, 4096}};

TEST(RichChunksAheadTest, theExtractionWritesTellsAndCountsTheSameWithItsChunksDecidedAhead)
{
    const std::string listings[] = {
        listingOf(500),
        listingOf(200) + "\x1A" + listingOf(100), // the end mark, with lines after it the pass never reads
        listingOf(50) + "File Area last", // the listing's end decides its last line
        "",
    };
    for (const std::string& listing : listings) {
        const Extracted alone = extract(listing, std::nullopt);
        EXPECT_FALSE(alone.failure);
        for (const ChunksAheadShape shape : shapes)
            EXPECT_EQ(extract(listing, shape), alone)
                << listing.size() << " bytes in chunks of " << shape.chunkBytes << " after " << shape.warmUpBytes;
    }
}

TEST(RichChunksAheadTest, aLineThatCannotBeReadFailsAtTheSameLineAsLineByLine)
{
    const std::string listing = listingOf(40) + std::string(40000, 'y') + "\r\n" + listingOf(40);
    const Extracted alone = extract(listing, std::nullopt);
    EXPECT_EQ(alone.failure, ErrorCode::illegalFunctionCall);
    for (const ChunksAheadShape shape : shapes)
        EXPECT_EQ(extract(listing, shape), alone) << "chunks of " << shape.chunkBytes;
}

// The chunks of a listing, each begun where the one before ended and from
// the state it left, make the intermediate file the pass alone writes.
TEST(RichChunksAheadTest, chunksFollowOneAnotherWhereTheirWarmUpReachesTheState)
{
    const std::string listing = listingOf(500);
    TempDir dir;
    dir.write("FILES.LST", listing);
    TextFile files;
    RichChunksAhead chunks(layout, files, "FILES.LST", true, {3, 2048, 4096});
    std::string intermediate;
    std::size_t lines = 0;
    std::uint64_t place = 0;
    RichLinesState state;
    for (const RichChunk* chunk = chunks.next(); chunk != nullptr; chunk = chunks.next()) {
        EXPECT_EQ(chunk->start, place);
        EXPECT_TRUE(chunk->before == state) << "the chunk from " << place;
        intermediate += chunk->bytes();
        lines += chunk->lines();
        place = chunk->end;
        state = chunk->after;
        if (chunk->endsListing)
            break;
    }
    EXPECT_EQ(place, listing.size());
    EXPECT_EQ(lines, 500u);
    EXPECT_EQ(intermediate, extract(listing, std::nullopt).intermediate);
}

// The intermediate file a pass makes of the chunks it takes, up to `most`
// of them.
std::string bytesOfChunks(RichChunksAhead& chunks, int pass, std::size_t most = 1000000)
{
    std::string bytes;
    for (std::size_t taken = 0; taken < most; ++taken) {
        const RichChunk* chunk = chunks.next(pass);
        if (chunk == nullptr)
            break;
        bytes += chunk->bytes();
        if (chunk->endsListing)
            break;
    }
    chunks.leave(pass);
    return bytes;
}

TEST(RichChunksAheadTest, twoPassesTakeEveryChunkAndOneThatLeavesHoldsUpNoOther)
{
    const std::string listing = listingOf(500);
    const std::string whole = extract(listing, std::nullopt).intermediate;
    TempDir dir;
    dir.write("FILES.LST", listing);
    TextFile files;
    for (const std::size_t leaving : {std::size_t{1000000}, std::size_t{3}, std::size_t{0}}) {
        RichChunksAhead chunks(layout, files, "FILES.LST", true, {3, 1024, 4096}, 2);
        std::string beside;
        std::thread other([&] { beside = bytesOfChunks(chunks, 1, leaving); });
        EXPECT_EQ(bytesOfChunks(chunks, 0), whole) << "the other leaving after " << leaving;
        other.join();
        EXPECT_EQ(beside, whole.substr(0, beside.size()));
        if (leaving > 500) {
            EXPECT_EQ(beside, whole);
        }
    }
}

TEST(RichChunksAheadTest, aStopLeavesAPassWaitingForAChunkWithNone)
{
    TempDir dir;
    dir.write("FILES.LST", listingOf(3000));
    TextFile files;
    RichChunksAhead chunks(layout, files, "FILES.LST", true, {2, 64, 64}, 2);
    // Pass 0 takes none: the ring fills, and pass 1 waits for room there.
    std::thread waiting([&] { bytesOfChunks(chunks, 1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    chunks.stop();
    waiting.join(); // returns: the stop left it with no chunk
    EXPECT_EQ(chunks.next(0), nullptr);
}

TEST(RichChunksAheadTest, aPassStoppedAtACheckStopsTheThreadsWaitingForRoom)
{
    TempDir dir;
    dir.write("FILES.LST", listingOf(3000));
    TextFile files;
    ConversionCounters counters;
    NotingProgress progress(counters, 3);
    const FileHandle input = files.openForReading("FILES.LST");
    const FileHandle output = files.openForWriting("FILES.TMP");
    EXPECT_THROW(extractRichRecordLines(layout, counters, files.reader(input), files.writer(output), progress,
                                        {&files, "FILES.LST", {3, 64, 64}}),
                 std::runtime_error); // returns: the threads, whose ring is full, were stopped
    EXPECT_EQ(counters.recordsRead, 14);
    files.closeAllFiles();
}

} // namespace
