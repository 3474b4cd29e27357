/*
 * Checks that line facts found ahead by other threads equal those the pass would work out itself.
 * The tests build a listing of mixed line kinds, open one reader on it, and let a RichFactsAhead
 * read the same file by name. Each line read is handed to next() in the listing's order, which
 * gives that line's facts, or null where the pass must find them itself. The cases cover chunk
 * sizes, a line of unexpected size, stopping early and a line that cannot be read. A last test
 * runs the whole extraction with and without facts found ahead and compares the results.
 */
#include "conversion/rich_facts_ahead.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "conversion/rich_passes.h"
#include "conversion/types_file.h"
#include "services/flow/error_code.h"
#include "support/every_few_lines.h"
#include "support/failure_code.h"
#include "support/file_lines.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

RichLayout layoutOf(const std::string& declaration)
{
    // The first two lines of the table are put in front, so a declaration holds only what follows
    // the name.
    const TypesFile file = parseTypesFile("[[type]]\nname = \"T\"\n" + declaration);
    // The message is streamed only when the expectation fails, so front() is not called on an
    // empty list of faults.
    EXPECT_TRUE(file.faults.empty()) << file.faults.front().message;
    return *file.types.front().layout;
}

// Records, continuations, noise and headers of several forms, so that the
// facts of every kind are found ahead.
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
    // The s suffix keeps the byte 0 inside its line; a plain C string would end there. A new kind
    // changes which line falls where, and tests below count on that order.
    const std::string kinds[] = {
        "PKZIP.EXE   123,456 01-02-93  The zipper\r\n"s,
        "                             of all zippers\r\n"s,
        "   | a bar\r"s,
        "------------------------------\r\n"s,
        " Utilities\n and more\r\n"s,
        "=====[ Games ]=====\r\n"s,
        "Total: 2 files\r\n"s,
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

bool operator==(LineFacts::Part a, LineFacts::Part b)
{
    return a.at == b.at && a.size == b.size;
}

// Compares field by field. The three parts share one expectation, so a failure there names the
// line but not which part differs.
void expectSameFacts(const LineFacts& found, const LineFacts& expected, int line)
{
    EXPECT_EQ(found.lineSize, expected.lineSize) << "line " << line;
    EXPECT_EQ(found.flags, expected.flags) << "line " << line;
    EXPECT_TRUE(found.kept == expected.kept && found.name == expected.name &&
                found.description == expected.description)
        << "line " << line;
}

// The listing is written before it is opened. Members are destroyed in reverse order, so files
// goes before the dir that holds its open file.
struct Listing {
    TempDir dir;
    TextFile files;
    FileHandle input;

    explicit Listing(const std::string& bytes)
    {
        dir.write("FILES.LST", bytes);
        input = files.openForReading("FILES.LST");
    }
};

TEST(RichFactsAheadTest, everyLineGetsTheFactsItsTestsGiveAcrossChunksThreadsAndBuffers)
{
    // The second number is the lines in a chunk. Of 300 lines, chunks of 1 change at every line,
    // chunks of 7 leave a last one of 6, and a chunk of 2048 takes the whole listing.
    for (const FactsAheadShape shape : {FactsAheadShape{1, 1}, FactsAheadShape{3, 7}, FactsAheadShape{2, 2048}}) {
        Listing listing(listingOf(300));
        RichFactsAhead ahead(layout, listing.files, "FILES.LST", shape);
        TextFile::Reader input = listing.files.reader(listing.input);
        int line = 0;
        while (!input.atEnd()) {
            const std::string_view text = input.readLine();
            const LineFacts* found = ahead.next(text);
            // An assertion rather than an expectation, because found is dereferenced next.
            ASSERT_NE(found, nullptr) << "line " << line << " of chunks of " << shape.chunkLines;
            expectSameFacts(*found, lineFactsOf(text, layout, std::nullopt), line++);
        }
        EXPECT_EQ(line, 300);
    }
}

TEST(RichFactsAheadTest, aLineOfAnotherSizeThanSeenAheadGetsNoneAndTheNextOnesStillDo)
{
    Listing listing(listingOf(40));
    RichFactsAhead ahead(layout, listing.files, "FILES.LST", {2, 3});
    TextFile::Reader input = listing.files.reader(listing.input);
    for (int line = 0; !input.atEnd(); ++line) {
        const std::string text(input.readLine());
        if (line == 10)
            EXPECT_EQ(ahead.next(text + "x"), nullptr);
        else
            EXPECT_NE(ahead.next(text), nullptr) << "line " << line;
    }
}

TEST(RichFactsAheadTest, aPassThatStopsEarlyStopsTheThreadsWaitingForRoom)
{
    Listing listing(listingOf(2000));
    // Held in an optional so that it can be destroyed while the reader is still in use.
    std::optional<RichFactsAhead> ahead(std::in_place, layout, listing.files, "FILES.LST", FactsAheadShape{3, 1});
    TextFile::Reader input = listing.files.reader(listing.input);
    for (int line = 0; line < 5; ++line)
        EXPECT_NE(ahead->next(input.readLine()), nullptr);
    ahead.reset(); // returns: the threads, whose ring is full, were stopped
    // Five lines were read, so the next is the sixth kind. The pass's reader keeps its own place,
    // however far the threads had read.
    EXPECT_EQ(input.readLine(), "=====[ Games ]=====");
}

TEST(RichFactsAheadTest, aLineTheThreadsCannotReadLeavesItsChunkAndTheRestToThePass)
{
    const int before = 20;
    Listing listing(listingOf(before) + std::string(40000, 'y') + "\r\n" + listingOf(5));
    RichFactsAhead ahead(layout, listing.files, "FILES.LST", {2, 8});
    TextFile::Reader input = listing.files.reader(listing.input);
    for (int line = 0; line < before; ++line) {
        const std::string_view text = input.readLine();
        const LineFacts* found = ahead.next(text);
        if (line < 16)
            EXPECT_NE(found, nullptr) << "line " << line; // the chunks before the long line's
        else
            EXPECT_EQ(found, nullptr) << "line " << line;
    }
    // The pass meets the failure itself, at the line where it would have come without any threads.
    EXPECT_EQ(failureOf([&] { input.readLine(); }), ErrorCode::illegalFunctionCall);
}

// The extraction writes the same intermediate file and counts the same lines
// whether or not the facts are found ahead.
TEST(RichFactsAheadTest, theExtractionWritesTheSameWithTheFactsFoundAhead)
{
    const std::string bytes = listingOf(500);
    const auto extract = [&bytes](std::optional<FactsAheadShape> shape) {
        TempDir dir;
        dir.write("FILES.LST", bytes);
        TextFile files;
        ConversionCounters counters;
        EveryFewLines progress(3, counters);
        const FileHandle input = files.openForReading("FILES.LST");
        const FileHandle output = files.openForWriting("FILES.TMP");
        ListingAgain again;
        // Without a shape, again stays as default-constructed and the pass finds the facts alone.
        if (shape)
            again = {&files, "FILES.LST", *shape};
        extractRichRecordLines(layout, counters, files.reader(input), files.writer(output), progress, again);
        files.closeAllFiles();
        std::vector<std::int64_t> read;
        for (const ConversionCounters& seen : progress.seen)
            read.push_back(seen.recordsRead);
        // The lines read at each progress check are compared too, so facts found ahead may not
        // shift where the checks fall.
        return std::make_tuple(dir.read("FILES.TMP"), read, counters.recordsRead, counters.areasDone);
    };
    const auto alone = extract(std::nullopt);
    EXPECT_EQ(extract(FactsAheadShape{3, 5}), alone);
    EXPECT_EQ(extract(FactsAheadShape{1, 64}), alone);
}

} // namespace
