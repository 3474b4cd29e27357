#include "conversion/type_menu.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "services/number_parse.h"
#include "services/number_text.h"
#include "services/text_rules.h"

namespace {

constexpr std::string_view commentStart = ";";
constexpr std::string_view typeLabel = "Type:";
constexpr std::string_view typeQuestion = "Which type of File Listing do you have?";
constexpr int labelColour = 15;
constexpr int numberColour = 4;
constexpr int nameColour = 8;
constexpr int questionRow = 23;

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

// Write the entry's menu row: the label, its number between blanks, its name.
void listEntry(Console& console, std::int32_t number, std::string_view name)
{
    console.writeText(typeLabel);
    console.setColour(numberColour);
    console.writeText(printedForm(number));
    console.setColour(nameColour);
    console.writeText(name, LineEnd::follows);
    console.setColour(labelColour);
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

void loadTypeTable(Console& console, TextFile& files, FileHandle configuration, TypeTable& table)
{
    table.typeCount = 0;
    // The end is tested only before a name, so anything after the last entry,
    // even a comment or an empty line, begins an entry that runs past the end.
    while (!files.atEnd(configuration)) {
        const std::int32_t number = ++table.typeCount;
        ListingType& entry = beginEntry(table, number);
        entry.name = readField(files, configuration);
        listEntry(console, number, entry.name);
        readEntryFields(files, configuration, entry);
    }
    files.closeFile(configuration);
    console.placeCursor(questionRow, 1);
    console.writeText(typeQuestion, LineEnd::follows);
}
