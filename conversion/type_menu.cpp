#include "conversion/type_menu.h"

#include <string_view>

#include "services/text_rules.h"

namespace {

constexpr std::string_view escapeKey = "\x1B";
constexpr int highestChoosable = 9;

// The type a key chooses: the value of a digit 1 to 9 that names a listed
// type, or 0 for every other key.
int typeChosenBy(std::string_view key, const TypeTable& table)
{
    if (key.size() != 1 || key[0] < '1' || key[0] > '0' + highestChoosable)
        return 0;
    const int number = key[0] - '0';
    return number <= table.typeCount ? number : 0;
}

} // namespace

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
