// The configuration loader over any file: the table, the failure and the
// line it ends at, against the file's lines taken as the format says, six
// fields an entry, comments skipped, no end test inside an entry. The
// configuration check must find a fault that stops the load exactly when the
// load fails, and the same entries when it does not.
//
// Input: the bytes of ZORLX.CFG.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "conversion/configuration_check.h"
#include "conversion/type_table_loader.h"
#include "fuzz_input.h"
#include "line_format_model.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace {

// What the load gives: the entries begun, each with its fields, the failure
// it ends with, and the line it ends at.
struct Load {
    std::vector<ListingType> entries;
    std::optional<ErrorCode> failure;
    std::int32_t place = 0;
};

// A field and the number of its line.
struct Field {
    std::string text;
    std::int32_t line = 0;
};

// The file's lines read in order, as the loader meets them.
class FieldReader {
public:
    explicit FieldReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    bool atEnd() const { return linesRead_ == lines_.size(); }
    std::int32_t linesRead() const { return static_cast<std::int32_t>(linesRead_); }

    // The next line that is no comment, or the failure that reading it gives.
    std::optional<Field> field(std::optional<ErrorCode>& failure)
    {
        for (;;) {
            if (atEnd()) {
                failure = ErrorCode::inputPastEnd;
                return std::nullopt;
            }
            const std::string& line = lines_[linesRead_];
            if (line.size() > maxTextLength) {
                failure = ErrorCode::illegalFunctionCall;
                return std::nullopt;
            }
            ++linesRead_;
            if (!line.starts_with(';'))
                return Field{line, linesRead()};
        }
    }

private:
    std::vector<std::string> lines_;
    std::size_t linesRead_ = 0;
};

// Six fields an entry: the name, the four numbers in the order numberFields
// gives, the marker. The numbers are converted once all six are read.
Load expectedLoad(std::string_view bytes)
{
    Load load;
    FieldReader reader(linesOf(bytes));
    while (!reader.atEnd()) {
        Field fields[fieldsPerEntry];
        for (std::size_t index = 0; index < fieldsPerEntry; ++index) {
            std::optional<Field> field = reader.field(load.failure);
            load.place = reader.linesRead();
            if (!field)
                return load;
            fields[index] = *field;
            if (index == 0) // the entry is begun, and named, once its name is read
                load.entries.emplace_back().name = field->text;
        }
        ListingType& entry = load.entries.back();
        for (std::size_t index = 0; index < numberFields.size(); ++index) {
            const Field& field = fields[index + 1];
            load.failure = failureOf([&] { entry.*numberFields[index] = numberFieldValue(field.text); });
            if (load.failure) {
                load.place = field.line;
                return load;
            }
        }
        entry.marker = fields[fieldsPerEntry - 1].text;
    }
    return load;
}

bool sameType(const ListingType& a, const ListingType& b)
{
    return a.name == b.name && a.dotColumn == b.dotColumn && a.nameColumn == b.nameColumn &&
           a.descriptionColumn == b.descriptionColumn && a.markerLength == b.markerLength && a.marker == b.marker;
}

// What the configuration check makes of the same file: whether it finds a
// fault that stops the load, and the entries it finds whole.
ConfigurationCheck checkedFile(const std::string& name)
{
    TextFile files;
    return checkConfiguration(readConfigurationLines(files, files.openForReading(name)));
}

bool sameTypes(std::span<const ListingType> a, std::span<const ListingType> b)
{
    return std::ranges::equal(a, b, sameType);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TempDir directory(TempDir::Entered::no);
    static const std::string name = directory.dosName(configurationName);
    FuzzInput input(data, size);
    directory.write(configurationName, input.rest());

    const Load expected = expectedLoad(input.rest());
    TextFile files;
    TypeTable table;
    ConfigurationPlace place;
    std::vector<std::string> namesShown;
    const std::optional<ErrorCode> failure = failureOf([&] {
        auto nameShown = [&](std::int32_t number, std::string_view shown) {
            require(number == static_cast<std::int32_t>(namesShown.size()) + 1, "entries are named in order from 1");
            namesShown.emplace_back(shown);
        };
        loadTypeTable(files, files.openForReading(name), table, nameShown, place);
    });
    require(failure == expected.failure, "the load fails as the format says, or not at all");
    require(place.line == expected.place, "the load ends at the line the format says");
    require(std::ranges::equal(namesShown, expected.entries, {}, {}, &ListingType::name),
            "every entry begun is named by its line as read");

    const ConfigurationCheck check = checkedFile(name);
    require(std::ranges::any_of(check.findings, failsTheLoad, &ConfigurationFinding::fault) == failure.has_value(),
            "the check finds a fault that stops the load exactly when the load fails");
    if (failure)
        return 0;
    require(!failureOf([&] { files.deleteFile(name); }), "the load closes the file");
    const std::span loaded(table.entries.data(), static_cast<std::size_t>(table.typeCount));
    require(sameTypes(loaded, expected.entries), "each entry holds its six fields");
    require(sameTypes(check.types, expected.entries), "the check finds the entries the load reads");
    return 0;
}
