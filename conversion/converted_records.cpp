#include "conversion/converted_records.h"

#include "conversion/intermediate_lines.h"
#include "services/flow/error_code.h"

namespace {

// A converted listing's area block: a rule line, the header, a rule line.
constexpr std::int64_t linesPerAreaBlock = 3;

constexpr std::size_t allLines = static_cast<std::size_t>(-1);

} // namespace

std::optional<std::int64_t> recordsInConvertedListing(TextFile& files, std::string_view name)
{
    std::optional<FileHandle> file;
    std::int64_t lines = 0;
    std::int64_t rules = 0;
    // A file that cannot be read is no measure: what keeps it from being
    // replaced the conversion meets when it comes to replace it.
    try {
        file = files.openForReading(name);
        TextFile::Reader input = files.reader(*file);
        const std::string_view rule = ruleLine();
        const auto count = [&](std::string_view line) {
            ++lines;
            rules += line.starts_with(rule) ? 1 : 0;
            return true;
        };
        for (;;) {
            input.readLinesInPlace(allLines, [&](std::string_view line, std::string_view, TextFile::BufferAhead) {
                return count(line);
            });
            if (input.atEnd())
                break;
            count(input.readLine());
        }
    } catch (const Failure&) {
        if (file)
            files.closeFile(*file);
        return std::nullopt;
    }
    files.closeFile(*file);
    return lines - linesPerAreaBlock * (rules / 2);
}
