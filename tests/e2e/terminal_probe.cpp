// A small program on the terminal console, driven by the terminal_*_e2e.sh
// scripts inside tmux. The first argument picks what it shows:
//
//   glyphs   every byte 0-255 as a glyph (rows 1-8, 32 a row), every pair of
//            foreground 0-15 and background 0-7 (rows 10-17, the foreground's
//            hex digit on each), blinking cells on row 19; ends at a key.
//   wrap     rows written up to column 80 through the console: an 80-character
//            row with a line end, then row 25 filled to its last column, the
//            cursor left in the deferred-wrap position; ends at a key.
//   control  a listing line holding terminal control sequences; ends at a key.
//   keys     the codes of every key typed, on row 3 on; Ctrl-D (4) ends.
//   poll     polls like the passes, counting on row 1, the codes of the keys
//            on row 3 on; Escape ends.
//   wait FILE  writes a line to FILE, keeps it open and waits; a key ends.
#include <cstdio>
#include <string>
#include <string_view>

#include "services/console/console.h"
#include "services/console/screen.h"
#include "services/files/text_file.h"
#include "services/terminal/terminal_platform.h"

namespace {

constexpr char ctrlD = 4;
constexpr char escape = 27;

void put(Screen& screen, int row, int column, std::uint8_t character, std::uint8_t attribute)
{
    screen.at(row, column) = {character, attribute};
}

void putText(Screen& screen, int row, int column, std::string_view text, std::uint8_t attribute = 0x07)
{
    for (char c : text)
        put(screen, row, column++, static_cast<std::uint8_t>(c), attribute);
}

void showGlyphs(TerminalPlatform& platform)
{
    Screen screen;
    for (int byte = 0; byte < 256; ++byte)
        put(screen, 1 + byte / 32, 1 + byte % 32, static_cast<std::uint8_t>(byte), 0x07);
    constexpr std::string_view hexDigits = "0123456789ABCDEF";
    for (int background = 0; background < 8; ++background)
        for (int foreground = 0; foreground < 16; ++foreground)
            put(screen, 10 + background, 1 + foreground, static_cast<std::uint8_t>(hexDigits[foreground]),
                static_cast<std::uint8_t>(background << 4 | foreground));
    putText(screen, 19, 1, "BLINK", 0x8F);
    putText(screen, 19, 7, "STEADY", 0x0F);
    putText(screen, 19, 14, "RED", 0xCE);
    screen.cursorRow = 21;
    platform.waitForKey(screen);
    platform.endProgram(screen, 0);
}

void showWrapping(Console& console)
{
    console.resetViewport();
    console.writeText(std::string(80, 'a'), LineEnd::follows);
    console.writeText("second row");
    console.placeCursor(25, 1);
    std::string digits;
    for (int column = 1; column <= 80; ++column)
        digits += static_cast<char>('0' + column % 10);
    console.writeText(digits);
    console.waitForKey();
    console.endProgram();
}

void showControlText(Console& console)
{
    console.placeCursor(1, 1);
    console.writeText("top row stays");
    console.placeCursor(5, 1);
    console.writeText("\x1b[2J\x1b]2;retitled\x1b\\\x1b[31mred\x1b[H\x1b"
                      "c\x9b"
                      "1m\x1b[?1049h end");
    console.waitForKey();
    console.endProgram();
}

std::string codesOf(const Text& key)
{
    std::string codes;
    for (char byte : key) {
        if (!codes.empty())
            codes += ',';
        codes += std::to_string(static_cast<std::uint8_t>(byte));
    }
    return codes;
}

void showKey(Console& console, const Text& key)
{
    console.writeText(codesOf(key) + " ");
}

void echoKeys(Console& console)
{
    console.writeText("keys:");
    console.placeCursor(3, 1);
    for (;;) {
        Text key = console.waitForKey();
        showKey(console, key);
        if (key == Text(1, ctrlD))
            console.endProgram();
    }
}

void pollLikeThePasses(Console& console)
{
    console.placeCursor(3, 1);
    for (long polls = 0;; ++polls) {
        int row = console.cursorRow();
        int column = console.cursorColumn();
        console.placeCursor(1, 1);
        console.writeText("polls: " + std::to_string(polls));
        console.placeCursor(row, column);
        Text key = console.pollKey();
        if (key.empty())
            continue;
        showKey(console, key);
        if (key == Text(1, escape))
            console.endProgram();
    }
}

void waitWithOpenFile(Console& console, TextFile& files, std::string_view name)
{
    FileHandle file = files.openForWriting(name);
    files.writeLine(file, "written before the wait");
    console.writeText("waiting");
    console.waitForKey();
    console.endProgram();
}

// As the program leaves on a fault nothing else handles: after a key, with a
// file open.
void abandonWithOpenFile(Console& console, TerminalPlatform& platform, TextFile& files, std::string_view name)
{
    FileHandle file = files.openForWriting(name);
    files.writeLine(file, "written before the wait");
    console.writeText("waiting");
    console.waitForKey();
    platform.abandon("out of memory");
}

} // namespace

int main(int argc, char** argv)
{
    std::string_view mode = argc > 1 ? argv[1] : "";
    TextFile files;
    TerminalPlatform platform([&files] { files.closeAllFiles(); });
    Console console(platform);
    if (mode == "glyphs")
        showGlyphs(platform);
    else if (mode == "wrap")
        showWrapping(console);
    else if (mode == "control")
        showControlText(console);
    else if (mode == "keys")
        echoKeys(console);
    else if (mode == "poll")
        pollLikeThePasses(console);
    else if (mode == "wait" && argc > 2)
        waitWithOpenFile(console, files, argv[2]);
    else if (mode == "abandon" && argc > 2)
        abandonWithOpenFile(console, platform, files, argv[2]);
    console.writeText("unknown mode");
    console.waitForKey();
    console.endProgram();
}
