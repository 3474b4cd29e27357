#include "services/console/console.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "services/flow/error_code.h"

namespace {

constexpr std::uint8_t blank = ' ';
constexpr int tabWidth = 8;

enum : std::uint8_t {
    bell = 7,
    tab = 9,
    lineFeed = 10,
    home = 11,
    formFeed = 12,
    carriageReturn = 13,
    cursorRight = 28,
    cursorLeft = 29,
    cursorUp = 30,
    cursorDown = 31,
};

// The bytes writeText acts on instead of showing their glyphs.
constexpr std::array<bool, 256> controlCodes = [] {
    std::array<bool, 256> table{};
    for (std::uint8_t code : {bell, tab, lineFeed, home, formFeed, carriageReturn, cursorRight, cursorLeft, cursorUp,
                              cursorDown})
        table[code] = true;
    return table;
}();

std::uint8_t attributeFor(int foreground, int background)
{
    int blinkBit = foreground >= 16 ? 0x80 : 0;
    return static_cast<std::uint8_t>(blinkBit | (background % 8) << 4 | foreground % 16);
}

} // namespace

Console::Console(ConsolePlatform& platform) : platform_(platform) {}

void Console::clearViewport()
{
    for (int row = screen_.viewportTop; row <= screen_.viewportBottom; ++row)
        blankRow(row);
    screen_.cursorRow = screen_.viewportTop;
    screen_.cursorColumn = 1;
}

void Console::setColour(int foreground)
{
    setColour(foreground, background_);
}

void Console::setColour(int foreground, int background)
{
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
        raiseFailure(ErrorCode::illegalFunctionCall);
    foreground_ = foreground;
    background_ = background;
    attribute_ = attributeFor(foreground, background);
}

void Console::placeCursor(std::optional<int> row, std::optional<int> column)
{
    bool rowAllowed = !row || (*row >= screen_.viewportTop && *row <= screen_.viewportBottom) || *row == screenRows;
    bool columnAllowed = !column || (*column >= 1 && *column <= screenColumns);
    if (!rowAllowed || !columnAllowed)
        raiseFailure(ErrorCode::illegalFunctionCall);
    screen_.cursorRow = row.value_or(screen_.cursorRow);
    screen_.cursorColumn = column.value_or(screen_.cursorColumn);
}

void Console::resetViewport()
{
    screen_.viewportTop = 1;
    screen_.viewportBottom = screenRows;
    screen_.cursorRow = 1;
    screen_.cursorColumn = 1;
}

void Console::writeText(std::string_view text, LineEnd end)
{
    // A text that does not fit the rest of the row starts a fresh one.
    auto columnsLeft = static_cast<std::size_t>(deferredWrapColumn - screen_.cursorColumn);
    if (text.size() > columnsLeft && screen_.cursorColumn != 1)
        newLine();
    while (!text.empty()) {
        auto code = static_cast<std::uint8_t>(text.front());
        if (controlCodes[code]) {
            writeControl(code);
            text.remove_prefix(1);
        } else {
            text.remove_prefix(writeGlyphRun(text));
        }
    }
    if (end == LineEnd::follows)
        newLine();
}

void Console::writeBlanks(int count)
{
    for (int written = 0; written < std::max(count, 0) % screenColumns; ++written)
        writeCharacter(blank);
}

int Console::cursorRow() const
{
    if (screen_.cursorColumn != deferredWrapColumn)
        return screen_.cursorRow;
    return cursorOnBottomEdge() ? screen_.viewportBottom : screen_.cursorRow + 1;
}

int Console::cursorColumn() const
{
    return screen_.cursorColumn == deferredWrapColumn ? 1 : screen_.cursorColumn;
}

Text Console::pollKey()
{
    return platform_.pollKey(screen_);
}

Text Console::waitForKey()
{
    return platform_.waitForKey(screen_);
}

float Console::readClock()
{
    TimeOfDay now = platform_.timeOfDay();
    const long hundredths = ((now.hours * 60L + now.minutes) * 60L + now.seconds) * 100L + now.hundredths;
    // The clock may be read far more often than it moves on, so the division
    // is done once per reading that differs.
    if (hundredths != clockHundredths_) {
        clockHundredths_ = hundredths;
        // A day's hundredths fit a single's 24 bits exactly, so one division
        // in single precision gives the quotient correctly rounded.
        clockSeconds_ = static_cast<float>(hundredths) / 100.0f;
    }
    return clockSeconds_;
}

void Console::endProgram(int status)
{
    platform_.endProgram(screen_, status);
    std::abort(); // a platform's endProgram never comes back
}

void Console::writeCharacter(std::uint8_t character)
{
    if (screen_.cursorColumn == deferredWrapColumn)
        newLine();
    screen_.at(screen_.cursorRow, screen_.cursorColumn) = {character, attribute_};
    ++screen_.cursorColumn;
}

// Write glyphs from the front of the text up to its first control code or the
// end of the row, whichever comes first; return how many were written.
std::size_t Console::writeGlyphRun(std::string_view text)
{
    if (screen_.cursorColumn == deferredWrapColumn)
        newLine();
    const std::size_t room = std::min(text.size(), static_cast<std::size_t>(deferredWrapColumn - screen_.cursorColumn));
    Cell* cell = &screen_.at(screen_.cursorRow, screen_.cursorColumn);
    // Held in a local: the cells are bytes, which the compiler must otherwise
    // assume may overwrite the member on every store.
    const std::uint8_t attribute = attribute_;
    std::size_t written = 0;
    for (; written < room; ++written) {
        auto character = static_cast<std::uint8_t>(text[written]);
        if (controlCodes[character])
            break;
        cell[written] = {character, attribute};
    }
    screen_.cursorColumn += static_cast<int>(written);
    return written;
}

void Console::writeControl(std::uint8_t code)
{
    Screen& s = screen_;
    bool inViewport = s.cursorRow >= s.viewportTop && s.cursorRow <= s.viewportBottom;
    switch (code) {
    case bell:
        platform_.soundBell();
        break;
    case tab:
        do
            writeCharacter(blank);
        while ((s.cursorColumn - 1) % tabWidth != 0);
        break;
    case lineFeed:
    case carriageReturn:
        newLine();
        break;
    case home:
        s.cursorRow = s.viewportTop;
        s.cursorColumn = 1;
        break;
    case formFeed:
        clearViewport();
        break;
    case cursorRight:
        if (s.cursorColumn < screenColumns) {
            ++s.cursorColumn;
        } else if (!cursorOnBottomEdge()) {
            ++s.cursorRow;
            s.cursorColumn = 1;
        }
        break;
    case cursorLeft:
        if (s.cursorColumn > 1) {
            --s.cursorColumn;
        } else if (s.cursorRow > s.viewportTop) {
            --s.cursorRow;
            s.cursorColumn = screenColumns;
        }
        break;
    case cursorUp:
        if (inViewport && s.cursorRow > s.viewportTop)
            --s.cursorRow;
        break;
    case cursorDown:
        if (inViewport && s.cursorRow < s.viewportBottom)
            ++s.cursorRow;
        break;
    }
}

void Console::newLine()
{
    if (cursorOnBottomEdge())
        scrollViewport();
    else
        ++screen_.cursorRow;
    screen_.cursorColumn = 1;
}

void Console::scrollViewport()
{
    auto rowStart = [this](int row) { return screen_.cells.begin() + (row - 1) * screenColumns; };
    std::copy(rowStart(screen_.viewportTop + 1), rowStart(screen_.viewportBottom + 1), rowStart(screen_.viewportTop));
    blankRow(screen_.viewportBottom);
    screen_.cursorRow = screen_.viewportBottom;
}

void Console::blankRow(int row)
{
    auto start = screen_.cells.begin() + (row - 1) * screenColumns;
    std::fill(start, start + screenColumns, Cell{blank, attribute_});
}

// On the viewport's bottom row, or on row 25 below it: a new line scrolls.
bool Console::cursorOnBottomEdge() const
{
    return screen_.cursorRow >= screen_.viewportBottom;
}
