#include "cycle/type_menu.h"

#include <cstdint>
#include <string_view>

#include "conversion/type_table_loader.h"
#include "conversion/types_file.h"
#include "services/console/colours.h"
#include "services/console/keys.h"
#include "services/text/number_text.h"
#include "services/text/text_rules.h"

namespace {

constexpr std::string_view typeLabel = "Type:";
constexpr std::string_view typeQuestion = "Which type of File Listing do you have?";
constexpr int labelColour = white;
constexpr int numberColour = red;
constexpr int nameColour = darkGrey;
constexpr int questionRow = 23;

// Write an entry's menu row: the label, its number between blanks, its name.
void listEntry(Console& console, std::int32_t number, std::string_view name)
{
    console.writeText(typeLabel);
    console.setColour(numberColour);
    console.writeText(printedForm(number));
    console.setColour(nameColour);
    console.writeText(name, LineEnd::follows);
    console.setColour(labelColour);
}

// The type a key chooses: the value of a digit 1 to 9 that names a listed
// type, or 0 for every other key.
int typeChosenBy(std::string_view key, const TypeTable& table)
{
    if (key.size() != 1 || key[0] < '1' || key[0] > '0' + highestChoosableType)
        return 0;
    const int number = key[0] - '0';
    return number <= table.typeCount ? number : 0;
}

} // namespace

void showTypeMenu(Console& console, TextFile& files, FileHandle configuration, TypeTable& table)
{
    ConfigurationPlace place; // the error report names no line
    const EntryNamed listed = [&console](std::int32_t number, std::string_view name) {
        listEntry(console, number, name);
    };
    loadTypeTable(files, configuration, table, listed, place);
    loadTypesFile(files, typesFileName, table, listed);
    console.placeCursor(questionRow, 1);
    console.writeText(typeQuestion, LineEnd::follows);
}

void chooseType(Console& console, const TypeTable& table, CycleState& state, const ScreenCall& showShutdownScreen)
{
    for (;;) {
        const Text key = upperCase(console.waitForKey());
        if (key == escapeKey)
            showShutdownScreen();
        else if (const int number = typeChosenBy(key, table); number != 0) {
            state.chosenType = static_cast<std::int16_t>(number);
            // Taken before the clear: the time spent in the menu does not count.
            state.startTime = console.readClock();
            console.clearViewport();
            return;
        }
    }
}
