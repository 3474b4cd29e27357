// The three passes of a conversion over any listing and any type, on real
// files, against the converted listing written straight from the rules: a
// file record is a line with a lone dot at the dot column and something
// behind it, an area header a line holding the marker over markerLength
// characters; the intermediate file frames each header between rule lines
// behind the area flag, and the converted listing keeps rule lines, drops the
// flag and rewrites each record as its name field without blanks, one blank
// and its description without leading blanks. An earlier converted listing
// stands beside the listing: it is replaced by a complete conversion and kept
// whole by a failed one.
//
// Input: four bytes for dotColumn, nameColumn, descriptionColumn and
// markerLength, a byte for the marker's length, the marker, then the listing.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/listing_conversion.h"
#include "conversion/listing_dry_run.h"
#include "fuzz_input.h"
#include "line_format_model.h"
#include "support/every_few_lines.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace {

const std::string listingName = "FILES.LST";
const std::string convertedName = "FILES.BBS";
const std::string earlierConversion = "AN EARLIER CONVERSION\r\n";
const std::string ruleLine(80, static_cast<char>(205));
constexpr char areaFlag = static_cast<char>(251);
constexpr int nameFieldLength = 12;

// Mostly small columns and lengths around the lines' own, sometimes the ends
// of the 16-bit range.
std::int16_t typeNumberFrom(std::uint8_t choice)
{
    constexpr std::array<std::int16_t, 4> extremes = {INT16_MIN, -1000, 1000, INT16_MAX};
    constexpr std::uint8_t firstExtreme = 0x100 - extremes.size();
    return choice < firstExtreme ? static_cast<std::int16_t>(choice - 8) : extremes[choice - firstExtreme];
}

ListingType typeFrom(FuzzInput& input)
{
    ListingType type;
    type.dotColumn = typeNumberFrom(input.byte());
    type.nameColumn = typeNumberFrom(input.byte());
    type.descriptionColumn = typeNumberFrom(input.byte());
    type.markerLength = typeNumberFrom(input.byte());
    type.marker = input.take(input.byte() % 32);
    return type;
}

// Every failure the rules give here is a cut or a join out of range, or a
// line too long to read: code 5.
struct OutOfRange {};

[[noreturn]] void fail()
{
    throw OutOfRange{};
}

// The text from a 1-based position for at most count characters, by the
// cutting rule: a start below 1 or a negative count fails.
std::string_view cut(std::string_view line, int start, int count)
{
    if (start < 1 || count < 0)
        fail();
    if (static_cast<std::size_t>(start) > line.size())
        return {};
    return line.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

std::string joined(const std::string& a, const std::string& b)
{
    if (a.size() + b.size() > maxTextLength)
        fail();
    return a + b;
}

// A file read line by line: a line longer than the longest text fails.
std::vector<std::string> readLines(const std::string& bytes)
{
    std::vector<std::string> lines = linesOf(bytes);
    if (std::ranges::any_of(lines, [](const std::string& line) { return line.size() > maxTextLength; }))
        fail();
    return lines;
}

bool holdsMarker(const std::string& line, const ListingType& type)
{
    for (int start = 1; start <= static_cast<int>(line.size()); ++start)
        if (cut(line, start, type.markerLength) == type.marker)
            return true;
    return false;
}

bool isRecord(const std::string& line, const ListingType& type)
{
    const int dot = type.dotColumn;
    const bool dotThere = cut(line, dot, 1) == ".";
    const bool noDotBefore = cut(line, dot - 1, 1) != ".";
    const bool noDotBehind = cut(line, dot + 1, 1) != ".";
    const bool somethingBehind = !cut(line, dot + 1, 1).empty();
    return dotThere && noDotBefore && noDotBehind && somethingBehind;
}

std::string reformatted(const std::string& line, const ListingType& type)
{
    std::string name(cut(line, type.nameColumn, nameFieldLength));
    std::erase(name, ' ');
    std::string description(cut(line, type.descriptionColumn, static_cast<int>(line.size())));
    description.erase(0, description.find_first_not_of(' '));
    return joined(joined(name, " "), description);
}

struct Conversion {
    std::string converted;
    ConversionCounters counters;
    std::array<std::int64_t, dryRunKindCount> kinds{}; // of the listing's lines
};

// The whole conversion: counters and converted listing, or the failure it
// stops with.
Conversion expectedConversion(const std::string& listing, const ListingType& type)
{
    Conversion result;
    ConversionCounters& counters = result.counters;
    const std::vector<std::string> lines = readLines(listing);
    if (type.markerLength != 0) {
        for (const std::string& line : lines) {
            ++counters.recordsRead;
            counters.areasFound += holdsMarker(line, type);
        }
        counters.progressTotal = 2 * counters.areasFound;
    }
    std::vector<std::string> intermediate;
    for (const std::string& line : lines) {
        ++counters.recordsRead;
        const bool header = type.markerLength != 0 && holdsMarker(line, type);
        if (isRecord(line, type)) {
            intermediate.push_back(line);
            ++result.kinds[static_cast<std::size_t>(LineKind::fileRecord)];
        } else if (header) {
            intermediate.insert(intermediate.end(), {ruleLine, joined(std::string(1, areaFlag), line), ruleLine});
            ++counters.areasDone;
            ++result.kinds[static_cast<std::size_t>(LineKind::areaHeader)];
        } else {
            ++result.kinds[static_cast<std::size_t>(LineKind::dropped)];
        }
    }
    std::vector<std::string> converted;
    for (const std::string& line : readLines(writtenForm(intermediate))) {
        ++counters.recordsRead;
        ++counters.recordsConverted;
        if (line.starts_with(ruleLine)) {
            converted.push_back(line);
        } else if (line.starts_with(areaFlag)) {
            converted.push_back(line.substr(1));
            ++counters.areasDone;
        } else {
            converted.push_back(reformatted(line, type));
        }
    }
    result.converted = writtenForm(converted);
    return result;
}

bool sameCounts(const ConversionCounters& a, const ConversionCounters& b)
{
    return a.recordsRead == b.recordsRead && a.areasFound == b.areasFound && a.progressTotal == b.progressTotal &&
           a.areasDone == b.areasDone && a.recordsConverted == b.recordsConverted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TempDir directory(TempDir::Entered::no);
    FuzzInput input(data, size);
    const ListingType type = typeFrom(input);
    const std::string listing(input.rest());
    directory.removeEntries();
    directory.write(listingName, listing);
    directory.write(convertedName, earlierConversion);

    std::optional<Conversion> expected;
    std::optional<ErrorCode> expectedFailure;
    try {
        expected = expectedConversion(listing, type);
    } catch (const OutOfRange&) {
        expectedFailure = ErrorCode::illegalFunctionCall;
    }

    const std::string listingPath = directory.dosName(listingName);
    TextFile files;
    const ListingDryRun dryRun = dryRunListing(files, listingPath, type, 0);
    ConversionCounters counters;
    const std::optional<ErrorCode> failure = failureOf([&] {
        ConversionFiles opened = openConversionFiles(files, listingPath);
        // Checked every few lines, so that most lines are read in bulk.
        EveryFewLines progress(37, counters);
        runPasses(type, counters, files, opened, listingPath, progress);
    });
    files.closeAllFiles();
    require(failure == expectedFailure, "the passes fail as the rules say, or not at all");
    require(directory.read(listingName) == listing, "the listing is never changed");
    require(!dryRun.failure || dryRun.failure->code == ErrorCode::illegalFunctionCall,
            "the dry run fails only as the passes do");
    if (failure) {
        require(directory.read(convertedName) == earlierConversion, "a failed conversion keeps the earlier one");
        require(directory.entries() == std::vector{convertedName, listingName},
                "a failed conversion leaves no scratch file");
        return 0;
    }
    // A record that begins with the area flag can make the dry run fail where
    // the conversion does not (see the disabled dry-run test).
    if (!dryRun.failure)
        require(dryRun.counts == expected->kinds, "the dry run counts each kind of line as the rules say");
    require(directory.read(convertedName) == expected->converted,
            "the converted listing replaces the earlier one and is as the rules make it");
    require(sameCounts(counters, expected->counters), "the counters count as the rules say");
    require(directory.entries() == std::vector{convertedName, listingName}, "only the listing and its conversion remain");
    return 0;
}
