#include "support/console_rig.h"

#include "support/screen_text.h"

ConsoleRig::ConsoleRig()
{
    platform.setTime(10, 0, 0);
    console.setColour(15);
    console.clearViewport();
}

std::string ConsoleRig::row(int number) const
{
    return trimmedRow(console.screen(), number);
}

std::string ConsoleRig::colours(int row, int first, int count) const
{
    std::string digits;
    for (int column = first; column < first + count; ++column)
        digits += "0123456789ABCDEF"[foregroundAt(console.screen(), row, column)];
    return digits;
}
