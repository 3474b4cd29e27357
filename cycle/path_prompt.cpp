#include "cycle/path_prompt.h"

#include <string_view>

#include "services/console/colours.h"
#include "services/console/keys.h"
#include "services/text/text_rules.h"

namespace {

constexpr std::string_view question = "What is the complete path & filename? ";
constexpr std::string_view inputMark = "_";
constexpr std::string_view eraseBlanks = "  ";
constexpr std::string_view bell = "\a";

constexpr std::string_view enterKey = "\r";
constexpr std::string_view backspaceKey = "\b";
constexpr std::string_view deleteKey = "\x7f";


void stepBack(Console& console, int columns)
{
    console.placeCursor(console.cursorRow(), console.cursorColumn() - columns);
}

void writeMarkUnderCursor(Console& console)
{
    console.writeText(inputMark);
    stepBack(console, 1);
}

// Whether the text, written on the console, leaves the cursor waiting in the
// deferred-wrap position.
bool endsInDeferredWrap(Console& console, std::string_view text)
{
    console.writeText(text);
    return console.screen().cursorColumn == deferredWrapColumn;
}

// Whether the key's echo or the mark behind it would reach column 80. The
// cursor would then wait in the deferred-wrap position: the mark would move to
// the next row, or the cursor could not step back onto it. Tried on a copy of
// the console so that nothing shows; a bell in the key moves nothing and is
// left out of the trial so that it sounds only once.
bool echoWouldLeaveRow(const Console& console, std::string_view key)
{
    Console trial = console;
    Text silentKey(key);
    std::erase(silentKey, bell.front());
    return endsInDeferredWrap(trial, silentKey) || endsInDeferredWrap(trial, inputMark);
}

// Take the key into the path and show it; the mark follows at the next key.
void acceptKey(Console& console, Text& enteredPath, std::string_view key, int& typedCount)
{
    if (echoWouldLeaveRow(console, key)) {
        console.writeText(bell);
        return;
    }
    enteredPath += key;
    console.writeText(key);
    ++typedCount;
}

// Blank the last typed cell and the mark and step back onto it. A mark that a
// control key has moved to column 1 has no cell before it to step onto.
void eraseLastKey(Console& console, Text& enteredPath, int& typedCount)
{
    if (typedCount == 0)
        return;
    if (console.cursorColumn() == 1) {
        console.writeText(bell);
        return;
    }
    --typedCount;
    stepBack(console, 1);
    console.writeText(eraseBlanks);
    stepBack(console, 2);
    enteredPath.pop_back();
}

} // namespace

void promptForPath(Console& console, Text& enteredPath, const ScreenCall& showShutdownScreen)
{
    console.setColour(white);
    console.writeText(question);
    int typedCount = 0;
    Text key;
    do {
        writeMarkUnderCursor(console);
        key = upperCase(console.waitForKey());
        if (key == escapeKey)
            showShutdownScreen();
        else if (key == backspaceKey || key == deleteKey)
            eraseLastKey(console, enteredPath, typedCount);
        else if (key != enterKey)
            acceptKey(console, enteredPath, key, typedCount);
    } while (key != enterKey);
    console.writeText(" ", LineEnd::follows);
}
