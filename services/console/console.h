#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "services/console/console_platform.h"
#include "services/console/screen.h"
#include "services/text/text.h"

enum class LineEnd { none, follows };

// The colour text screen, keyboard and clock as every screen of the program
// sees them. The console keeps the cells, the colours, the cursor with its
// deferred-wrap position and the text viewport; it does no I/O of its own and
// leaves keys, time, sound and display to its platform.
//
// Foreground numbers run 0 to 31 (16 and above blink), background numbers
// 0 to 15 (8 and above show as the number minus 8). Operations that fail raise
// illegalFunctionCall and change nothing.
class Console {
public:
    explicit Console(ConsolePlatform& platform);

    // Blank every row of the text viewport in the current attribute; cursor to
    // column 1 of its top row.
    void clearViewport();

    void setColour(int foreground);
    void setColour(int foreground, int background);

    // An omitted row or column keeps the cursor's own. A given row must lie in
    // the text viewport or be row 25, a given column 1 to 80.
    void placeCursor(std::optional<int> row, std::optional<int> column);

    // Make the text viewport rows 1 to 25; cursor to row 1, column 1.
    void resetViewport();

    // Write a text at the cursor: a text that does not fit the rest of the row
    // starts on a new one; control codes 7, 9-13 and 28-31 act, every other
    // byte shows as its glyph.
    void writeText(std::string_view text, LineEnd end = LineEnd::none);

    // Write count mod 80 blanks as ordinary characters (none for 0 or below).
    void writeBlanks(int count);

    // The row the next character goes to, and the column (1 in the
    // deferred-wrap position).
    int cursorRow() const;
    int cursorColumn() const;

    // The oldest waiting key, or the empty text. Never waits.
    Text pollKey();

    // Block until a key is typed and return it: every wait of the program.
    Text waitForKey();

    // Whether work that polls as it goes should update the screen now, and
    // how many lines it may let pass between two asks.
    bool updateDue() { return platform_.updateDue(); }
    int linesPerUpdateCheck() const { return platform_.linesPerUpdateCheck(); }

    // Seconds since midnight, to hundredths, as a single.
    float readClock();

    // End the program with the exit status, leaving the screen as it is.
    [[noreturn]] void endProgram(int status = 0);

    const Screen& screen() const { return screen_; }

    // The attribute the next written character takes.
    std::uint8_t attribute() const { return attribute_; }

private:
    void writeCharacter(std::uint8_t character);
    std::size_t writeGlyphRun(std::string_view text);
    void writeControl(std::uint8_t code);
    void newLine();
    void scrollViewport();
    void blankRow(int row);
    bool cursorOnBottomEdge() const;

    ConsolePlatform& platform_;
    Screen screen_;
    int foreground_ = 7;
    int background_ = 0;
    std::uint8_t attribute_ = 0x07;
    long clockHundredths_ = 0;
    float clockSeconds_ = 0;
};
