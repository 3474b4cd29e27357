#pragma once

#include <array>
#include <optional>
#include <string>

#include "services/console/screen.h"
#include "services/terminal/colour_map.h"
#include "services/terminal/terminal_codes.h"

// Brings the terminal from what it last showed to the console's screen. It
// remembers every cell it drew and sends only the cells that changed, with the
// fewest cursor moves and attribute changes, the screen at the terminal's
// top-left and clipped to its size. A cell byte never reaches the terminal as
// itself: it is always sent as its glyph.
class ScreenRenderer {
public:
    explicit ScreenRenderer(const TerminalCodes& codes);

    // The terminal's size in rows and columns. A new size clears the terminal
    // and draws everything that fits again.
    void resize(int rows, int columns);

    // Forget what the terminal shows: the next render clears it and draws
    // every cell that fits.
    void redrawAll();

    // Append to out the output that shows screen.
    void render(const Screen& screen, std::string& out);

    // Append to out what puts the terminal back in its usual state whatever
    // was drawn last: line drawing off, attributes reset, cursor visible.
    void appendRestore(std::string& out) const;

private:
    void drawCell(int row, int column, Cell cell, std::string& out);
    void usePen(TerminalPen pen, std::string& out);
    void useLineDrawing(bool on, std::string& out);
    void placeCursor(const Screen& screen, std::string& out);

    const TerminalCodes& codes_;
    std::array<std::string, 256> glyphs_;
    std::array<bool, 256> lineDrawingGlyph_{};
    int rows_ = screenRows;
    int columns_ = screenColumns;
    bool clearFirst_ = true;
    bool drawnValid_ = false;
    std::array<Cell, screenRows * screenColumns> drawn_{};
    std::optional<TerminalPen> pen_; // unknown until set after a reset
    bool inLineDrawing_ = false;
    bool cursorKnown_ = false;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    std::optional<bool> cursorVisible_;
};
