#include "conversion/type_table_loader.h"

#include <utility>

#include "services/text/number_parse.h"
#include "services/text/rounding.h"
#include "services/text/text_rules.h"

namespace {

constexpr std::string_view commentStart = ";";

// A field as read, with the number of its line.
struct Field {
    Text text;
    std::int32_t line = 0;
};

// The next line that is not a comment. There is no end test: a field missing
// at the end of the file is a read past its end.
Field readField(TextFile& files, FileHandle configuration, ConfigurationPlace& place)
{
    for (;;) {
        std::string_view line = files.readLine(configuration);
        ++place.line;
        if (!isCommentLine(line))
            return {Text(line), place.line};
    }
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
void readEntryFields(TextFile& files, FileHandle configuration, ListingType& entry, ConfigurationPlace& place)
{
    std::array<Field, fieldsPerEntry - 1> fields;
    for (Field& field : fields)
        field = readField(files, configuration, place);
    const std::int32_t lastLine = place.line;
    for (std::size_t index = 0; index < numberFields.size(); ++index) {
        place.line = fields[index].line;
        entry.*numberFields[index] = numberFieldValue(fields[index].text);
    }
    place.line = lastLine;
    entry.marker = std::move(fields.back().text);
}

} // namespace

bool isCommentLine(std::string_view line)
{
    return leftPart(line, 1) == commentStart;
}

std::int16_t numberFieldValue(std::string_view field)
{
    return roundToInteger(parseNumber(field));
}

void loadTypeTable(TextFile& files, FileHandle configuration, TypeTable& table, const EntryNamed& entryNamed,
                   ConfigurationPlace& place)
{
    table.typeCount = 0;
    place.line = 0;
    // The end is tested only before a name, so anything after the last entry,
    // even a comment or an empty line, begins an entry that runs past the end.
    while (!files.atEnd(configuration)) {
        const std::int32_t number = ++table.typeCount;
        ListingType& entry = beginEntry(table, number);
        entry.name = readField(files, configuration, place).text;
        entryNamed(number, entry.name);
        readEntryFields(files, configuration, entry, place);
    }
    files.closeFile(configuration);
}
