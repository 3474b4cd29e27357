#include "cycle/shutdown_screen.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "cycle/centre_column.h"
#include "services/console/colours.h"
#include "services/text/text_rules.h"

namespace {

constexpr std::string_view escapeMessage = "ESC key was pressed!  Shutting down program.";
constexpr std::string_view errorMessage = "Program ended in error!";

constexpr int boxWidth = 66; // inside the two border characters
constexpr int boxColumn = 5;
constexpr int boxTopRow = 8;

constexpr std::string_view boxName = "ZORV File List Converter";
constexpr std::size_t boxNameIndent = 20;

// Each credit stands about centred in its field: its first character falls on
// one of the positions 22 to 26.
constexpr std::array<std::string_view, 5> credits = {
    "By the zorlx developers", "File listing converter", "Version 1.00 of zorlx",
    "See the README for help", "Thanks for using zorlx",
};

constexpr std::size_t leadingBlanks(std::string_view credit)
{
    return (boxWidth - credit.size()) / 2;
}

// The name line holds 20 blanks, the name and 22 blanks.
static_assert(boxNameIndent + boxName.size() + 22 == boxWidth);
static_assert(std::ranges::all_of(credits, [](std::string_view credit) {
    return credit.size() <= boxWidth && leadingBlanks(credit) + 1 >= 22 && leadingBlanks(credit) + 1 <= 26;
}));

enum : int {
    topLeft = 201,
    topRight = 187,
    bottomLeft = 200,
    bottomRight = 188,
    horizontal = 205,
    vertical = 186,
};

Text framed(int left, std::string_view inside, int right)
{
    return charText(left) + Text(inside) + charText(right);
}

// The text inside a 66-character field, after `indent` blanks.
Text field(std::string_view text, std::size_t indent)
{
    Text inside(indent, ' ');
    inside += text;
    inside.resize(boxWidth, ' ');
    return inside;
}

// The eight lines of the box, top border to bottom border, 68 characters each.
std::array<Text, 8> boxLines()
{
    Text border = repeatChar(boxWidth, horizontal);
    std::array<Text, 8> lines;
    lines[0] = framed(topLeft, border, topRight);
    lines[1] = framed(vertical, field(boxName, boxNameIndent), vertical);
    for (std::size_t credit = 0; credit < credits.size(); ++credit)
        lines[2 + credit] = framed(vertical, field(credits[credit], leadingBlanks(credits[credit])), vertical);
    lines[7] = framed(bottomLeft, border, bottomRight);
    return lines;
}

void drawBox(Console& console)
{
    int row = boxTopRow;
    for (const Text& line : boxLines()) {
        console.placeCursor(row++, boxColumn);
        console.writeText(line, LineEnd::follows);
    }
}

} // namespace

void showShutdownScreen(Program& program)
{
    // The program ends after this screen: a pass running beside the one the
    // key stopped stops too, before the screen waits.
    program.files.stopWorkBeside();
    Console& console = program.console;
    console.clearViewport();
    std::string_view message = program.errorFlag == 0 ? escapeMessage : errorMessage;
    writeCentred(console, message);
    console.setColour(yellow, lightRed);
    drawBox(console);
    console.writeText("", LineEnd::follows);
    console.setColour(white, black);
    console.waitForKey();
    // A run that ended in error says so to its caller as well.
    console.endProgram(program.errorFlag == 0 ? 0 : 1);
}
