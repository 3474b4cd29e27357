#include "conversion/type_table_loader.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "services/text/number_parse.h"
#include "services/text/rounding.h"
#include "services/text/text_rules.h"

namespace {

constexpr std::string_view commentStart = ";";

// The number fields of an entry, in the order they stand in the file, after
// its name; the marker follows them.
constexpr std::array numberFields = {
    &ListingType::dotColumn,
    &ListingType::nameColumn,
    &ListingType::descriptionColumn,
    &ListingType::markerLength,
};
constexpr std::size_t fieldsAfterName = numberFields.size() + 1;

// The next line that is not a comment. There is no end test: a field missing
// at the end of the file is a read past its end.
std::string_view readField(TextFile& files, FileHandle configuration)
{
    std::string_view line = files.readLine(configuration);
    while (leftPart(line, 1) == commentStart)
        line = files.readLine(configuration);
    return line;
}

// Entry `number` of the table, growing the table when the file holds more
// entries than any earlier load.
ListingType& beginEntry(TypeTable& table, int number)
{
    if (table.entries.size() < static_cast<std::size_t>(number))
        table.entries.emplace_back();
    return table.entry(number);
}

// Read the five fields after the name, and only then convert the numbers, so
// that a bad number fails with all six lines of the entry read.
void readEntryFields(TextFile& files, FileHandle configuration, ListingType& entry)
{
    std::array<Text, fieldsAfterName> fields;
    for (Text& field : fields)
        field = readField(files, configuration);
    for (std::size_t index = 0; index < numberFields.size(); ++index)
        entry.*numberFields[index] = roundToInteger(parseNumber(fields[index]));
    entry.marker = std::move(fields.back());
}

} // namespace

void loadTypeTable(TextFile& files, FileHandle configuration, TypeTable& table, const EntryNamed& entryNamed)
{
    table.typeCount = 0;
    // The end is tested only before a name, so anything after the last entry,
    // even a comment or an empty line, begins an entry that runs past the end.
    while (!files.atEnd(configuration)) {
        const std::int32_t number = ++table.typeCount;
        ListingType& entry = beginEntry(table, number);
        entry.name = readField(files, configuration);
        entryNamed(number, entry.name);
        readEntryFields(files, configuration, entry);
    }
    files.closeFile(configuration);
}
