// The configuration loader over any file: the table and the failure it gives
// against the file's lines taken as the format says, six fields an entry,
// comments skipped, no end test inside an entry.
//
// Input: the bytes of ZORLX.CFG.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/type_table_loader.h"
#include "fuzz_input.h"
#include "line_format_model.h"
#include "scratch_directory.h"
#include "services/text/number_parse.h"
#include "services/text/rounding.h"
#include "support/failure_code.h"

namespace {

const std::string configurationName = "ZORLX.CFG";
constexpr std::size_t fieldsPerEntry = 6;
constexpr std::size_t markerField = 5;

// The number fields and their places among an entry's six fields.
constexpr std::pair<std::int16_t ListingType::*, std::size_t> numberFields[] = {
    {&ListingType::dotColumn, 1},
    {&ListingType::nameColumn, 2},
    {&ListingType::descriptionColumn, 3},
    {&ListingType::markerLength, 4},
};

// What the load gives: the entries begun, each with its fields, and the
// failure it ends with.
struct Load {
    std::vector<ListingType> entries;
    std::optional<ErrorCode> failure;
};

// The file's lines read in order, as the loader meets them.
class FieldReader {
public:
    explicit FieldReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    bool atEnd() const { return next_ == lines_.size(); }

    // The next line that is no comment, or the failure that reading it gives.
    std::optional<std::string> field(std::optional<ErrorCode>& failure)
    {
        for (;;) {
            if (atEnd()) {
                failure = ErrorCode::inputPastEnd;
                return std::nullopt;
            }
            const std::string& line = lines_[next_++];
            if (line.size() > maxTextLength) {
                failure = ErrorCode::illegalFunctionCall;
                return std::nullopt;
            }
            if (!line.starts_with(';'))
                return line;
        }
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// A number field as the loader converts it; its failure, if any.
std::optional<ErrorCode> convertNumber(const std::string& field, std::int16_t& number)
{
    return failureOf([&] { number = roundToInteger(parseNumber(field)); });
}

Load expectedLoad(std::string_view bytes)
{
    Load load;
    FieldReader reader(linesOf(bytes));
    while (!reader.atEnd()) {
        std::string fields[fieldsPerEntry];
        for (std::size_t index = 0; index < fieldsPerEntry; ++index) {
            std::optional<std::string> line = reader.field(load.failure);
            if (!line)
                return load;
            fields[index] = *line;
            if (index == 0) // the entry is begun, and named, once its name is read
                load.entries.emplace_back().name = *line;
        }
        ListingType& entry = load.entries.back();
        for (const auto& [number, field] : numberFields)
            if ((load.failure = convertNumber(fields[field], entry.*number)))
                return load;
        entry.marker = fields[markerField];
    }
    return load;
}

bool sameType(const ListingType& a, const ListingType& b)
{
    return a.name == b.name && a.dotColumn == b.dotColumn && a.nameColumn == b.nameColumn &&
           a.descriptionColumn == b.descriptionColumn && a.markerLength == b.markerLength && a.marker == b.marker;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchDirectory directory;
    FuzzInput input(data, size);
    directory.write(configurationName, input.rest());

    const Load expected = expectedLoad(input.rest());
    TextFile files;
    TypeTable table;
    std::vector<std::string> namesShown;
    const std::optional<ErrorCode> failure = failureOf([&] {
        loadTypeTable(files, files.openForReading(directory.dosName(configurationName)), table,
                      [&](std::int32_t number, std::string_view name) {
                          require(number == static_cast<std::int32_t>(namesShown.size()) + 1,
                                  "entries are named in order from 1");
                          namesShown.emplace_back(name);
                      });
    });
    require(failure == expected.failure, "the load fails as the format says, or not at all");
    require(namesShown.size() == expected.entries.size(), "every entry begun is named");
    for (std::size_t index = 0; index < namesShown.size(); ++index)
        require(namesShown[index] == expected.entries[index].name, "each name is its line as read");
    if (!failure) {
        require(table.typeCount == static_cast<std::int32_t>(expected.entries.size()), "typeCount counts the entries");
        for (std::size_t index = 0; index < expected.entries.size(); ++index)
            require(sameType(table.entries[index], expected.entries[index]), "each entry holds its six fields");
        require(!failureOf([&] { files.deleteFile(directory.dosName(configurationName)); }),
                "the load closes the file");
    }
    return 0;
}
