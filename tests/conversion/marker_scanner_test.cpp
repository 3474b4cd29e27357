#include "conversion/marker_scanner.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "pass_rig.h"
#include "services/files/file_buffer.h"
#include "services/files/line_reader.h"

namespace {

ListingType markedBy(std::string_view marker)
{
    ListingType type = standardType();
    type.markerLength = static_cast<std::int16_t>(marker.size());
    type.marker = marker;
    return type;
}

// The bytes of lines, each ended by CR LF or, now and then, by a CR alone or
// by an LF inside the line, which makes the reader collect it.
struct Listing {
    std::string bytes;
    std::vector<std::string> lines;
};

template <typename MakeLine>
Listing listingOf(int count, MakeLine makeLine)
{
    Listing listing;
    for (int line = 0; line < count; ++line) {
        listing.lines.push_back(makeLine(line));
        listing.bytes += listing.lines.back() + (line % 17 == 0 ? "\r" : "\r\n");
    }
    return listing;
}

// The search over the buffer answers as a search of each line would: markers
// in the middle, at the start and end of lines, across line ends and buffer
// loads, in lines collected across loads, and a marker that never occurs.
TEST(MarkerScanner, LinesHoldTheMarkerAsASearchOfEachLineFinds)
{
    const Listing listing = listingOf(120, [](int line) {
        std::string text(static_cast<std::size_t>(line * 7 % 23), 'x');
        if (line % 5 == 0)
            text.insert(text.size() / 2, "Area");
        if (line % 7 == 0)
            text += "Ar";
        if (line % 11 == 0)
            text = "ea" + text;
        return text + (line % 13 == 0 ? "\n" : "");
    });
    TempDir dir;
    dir.write("PARTS.TXT", listing.bytes);
    for (const std::size_t bufferSize : std::initializer_list<std::size_t>{1, 2, 5, 16, 64, 1000, fileBufferSize}) {
        for (const std::string_view marker : {"Area", "ea", "x", "Q"}) {
            const int descriptor = ::open("PARTS.TXT", O_RDONLY);
            LineReader reader(descriptor, bufferSize);
            const ListingType type = markedBy(marker);
            MarkerScanner markers(type);
            for (int line = 0; !reader.atEnd(); ++line) {
                const std::string_view text = reader.readLine();
                ASSERT_EQ(markers.holds(text, reader.bufferAhead()), containsMarker(text, type))
                    << bufferSize << " " << marker << " line " << line;
            }
            ::close(descriptor);
        }
    }
}

// Lines passed over in bulk are lines without the marker, in order, whatever
// the marker holds: even one across a line end, which no line holds.
TEST(MarkerScanner, LinesReadInBulkUpToTheMarkerAreTheLinesThatDoNotHoldIt)
{
    const Listing listing = listingOf(200, [](int line) {
        return std::string(static_cast<std::size_t>(line * 7 % 23), 'x') + (line % 9 == 0 ? "Ar" : "") +
               (line % 6 == 0 ? "Area" : "");
    });
    TempDir dir;
    dir.write("PARTS.TXT", listing.bytes);
    for (const std::size_t bufferSize : std::initializer_list<std::size_t>{16, 64, 1000, fileBufferSize}) {
        for (const std::string_view marker : {"Area", "Ar\r\nx", "Q"}) {
            const int descriptor = ::open("PARTS.TXT", O_RDONLY);
            LineReader reader(descriptor, bufferSize);
            const ListingType type = markedBy(marker);
            MarkerScanner markers(type);
            std::size_t next = 0;
            while (!reader.atEnd()) {
                const std::size_t passed = reader.readLinesInPlace(
                    5, [&](std::string_view line, std::string_view, LineReader::BufferAhead ahead) {
                        return !markers.holds(line, ahead);
                    });
                ASSERT_LE(passed, 5U);
                for (std::size_t line = next; line < next + passed; ++line)
                    ASSERT_EQ(listing.lines[line].find(marker), std::string::npos)
                        << bufferSize << " " << marker << " " << line;
                next += passed;
                if (!reader.atEnd()) {
                    ASSERT_EQ(reader.readLine(), listing.lines[next++]) << bufferSize << " " << marker;
                }
            }
            EXPECT_EQ(next, listing.lines.size());
            ::close(descriptor);
        }
    }
}

} // namespace
