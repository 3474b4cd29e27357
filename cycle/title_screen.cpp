#include "cycle/title_screen.h"

#include <array>
#include <string_view>

#include "cycle/centre_column.h"
#include "services/console/colours.h"

namespace {

constexpr std::string_view programName = "Z O R V   F i l e   L i s t   C o n v e r t e r";
constexpr std::string_view version = "Version 1.00";
constexpr std::string_view authorCredit = "Written by the zorlx developers";
constexpr std::string_view warningLabel = "WARNING!";
constexpr std::string_view escHint = "Press 'ESC' to exit the program.";

// The first line continues the row of the warning label.
constexpr std::array<std::string_view, 4> warningLines = {
    "  The original file must be from an unmodded ZORV 4.23 File listing!",
    "If the original file has the extension of .BBS or .TMP, you will need to give it",
    "a different extension.  Converted files will have .BBS extension, and will be",
    "placed in the directory where the source file is.",
};


void writeEmptyLine(Console& console)
{
    console.writeText("", LineEnd::follows);
}

} // namespace

void showTitleScreen(Console& console)
{
    console.clearViewport();
    console.setColour(lightCyan);
    writeCentred(console, programName);
    writeEmptyLine(console);
    console.setColour(lightMagenta);
    writeCentred(console, version);
    console.setColour(yellow);
    writeEmptyLine(console);
    writeCentred(console, authorCredit);
    writeEmptyLine(console);
    writeEmptyLine(console);
    console.setColour(red);
    console.writeText(warningLabel);
    console.setColour(white);
    for (std::string_view line : warningLines)
        console.writeText(line, LineEnd::follows);
    console.setColour(lightBlue);
    console.writeText(escHint, LineEnd::follows);
    console.setColour(white);
    writeEmptyLine(console);
}
