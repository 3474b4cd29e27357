#include "services/terminal/screen_renderer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "services/terminal/cp437_glyphs.h"

namespace {

static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>, "cells compare as bytes");

// Whether count cells from first on are the same in both, compared as bytes.
bool sameCells(const Cell* first, const Cell* second, std::size_t count)
{
    return std::memcmp(first, second, count * sizeof(Cell)) == 0;
}

// A pen that matches no real one, so that every colour is sent after a reset.
constexpr TerminalPen resetPen{-2, -2, false, false};

} // namespace

ScreenRenderer::ScreenRenderer(const TerminalCodes& codes) : codes_(codes)
{
    for (int byte = 0; byte < 256; ++byte) {
        auto code = static_cast<std::uint8_t>(byte);
        FallbackGlyph fallback = fallbackGlyph(code);
        char lineDrawing = fallback.lineDrawing ? codes.lineDrawing[static_cast<std::size_t>(fallback.lineDrawing)] : 0;
        if (codes.unicode) {
            glyphs_[code] = glyphUtf8(code);
        } else if (lineDrawing != 0 && !codes.enterLineDrawing.empty()) {
            glyphs_[code] = std::string(1, lineDrawing);
            lineDrawingGlyph_[code] = true;
        } else {
            glyphs_[code] = std::string(1, fallback.ascii);
        }
    }
}

void ScreenRenderer::resize(int rows, int columns)
{
    if (rows == rows_ && columns == columns_)
        return;
    rows_ = rows;
    columns_ = columns;
    redrawAll();
}

void ScreenRenderer::redrawAll()
{
    clearFirst_ = true;
    drawnValid_ = false;
    cursorVisible_.reset();
}

void ScreenRenderer::render(const Screen& screen, std::string& out)
{
    if (clearFirst_) {
        // Clear in the terminal's own colours, not in those of the last cell.
        useLineDrawing(false, out);
        out += codes_.resetAttributes;
        out += codes_.clearScreen;
        if (!codes_.unicode)
            out += codes_.enableLineDrawing;
        pen_ = resetPen;
        cursorKnown_ = false;
        clearFirst_ = false;
    }
    int rows = std::min(rows_, screenRows);
    int columns = std::min(columns_, screenColumns);
    if (!drawnValid_ || !sameCells(screen.cells.data(), drawn_.data(), drawn_.size())) {
        for (int row = 0; row < rows; ++row) {
            auto rowStart = static_cast<std::size_t>(row * screenColumns);
            if (drawnValid_ && sameCells(&screen.cells[rowStart], &drawn_[rowStart], screenColumns))
                continue;
            for (int column = 0; column < columns; ++column) {
                auto index = rowStart + static_cast<std::size_t>(column);
                if (!drawnValid_ || drawn_[index] != screen.cells[index])
                    drawCell(row, column, screen.cells[index], out);
            }
        }
        // Cells beyond a small terminal are drawn when it grows: a new size
        // draws everything again.
        drawn_ = screen.cells;
        drawnValid_ = true;
    }
    useLineDrawing(false, out);
    placeCursor(screen, out);
}

void ScreenRenderer::appendRestore(std::string& out) const
{
    out += codes_.exitLineDrawing;
    out += codes_.resetAttributes;
    out += codes_.showCursor;
}

void ScreenRenderer::drawCell(int row, int column, Cell cell, std::string& out)
{
    bool bottomRight = row == rows_ - 1 && column == columns_ - 1;
    if (bottomRight && !codes_.safeBottomRight)
        return;
    if (!cursorKnown_ || cursorRow_ != row || cursorColumn_ != column)
        out += codes_.moveCursor(row, column);
    usePen(penFor(cell.attribute, codes_.colours), out);
    useLineDrawing(lineDrawingGlyph_[cell.character], out);
    out += glyphs_[cell.character];
    // After the terminal's last column where the cursor stands depends on
    // the terminal: the next cell moves it explicitly.
    cursorRow_ = row;
    cursorColumn_ = column + 1;
    cursorKnown_ = cursorColumn_ < columns_;
}

void ScreenRenderer::usePen(TerminalPen pen, std::string& out)
{
    if (pen_ == pen)
        return;
    bool modeDropped = pen_ && ((pen_->bold && !pen.bold) || (pen_->blink && !pen.blink));
    if (!pen_ || modeDropped) {
        // A reset may also end line drawing on some terminals: end it first.
        useLineDrawing(false, out);
        out += codes_.resetAttributes;
        pen_ = resetPen;
    }
    if (pen.bold && !pen_->bold)
        out += codes_.bold;
    if (pen.blink && !pen_->blink)
        out += codes_.blink;
    if (pen.foreground >= 0 && pen.foreground != pen_->foreground)
        out += codes_.foreground[static_cast<std::size_t>(pen.foreground)];
    if (pen.background >= 0 && pen.background != pen_->background)
        out += codes_.background[static_cast<std::size_t>(pen.background)];
    pen_ = pen;
}

void ScreenRenderer::useLineDrawing(bool on, std::string& out)
{
    if (on == inLineDrawing_)
        return;
    out += on ? codes_.enterLineDrawing : codes_.exitLineDrawing;
    inLineDrawing_ = on;
}

// Show the cursor where the next character goes; in the deferred-wrap
// position that is still the last column.
void ScreenRenderer::placeCursor(const Screen& screen, std::string& out)
{
    int row = screen.cursorRow - 1;
    int column = std::min(screen.cursorColumn, screenColumns) - 1;
    bool visible = row < rows_ && column < columns_;
    if (visible && (!cursorKnown_ || cursorRow_ != row || cursorColumn_ != column)) {
        out += codes_.moveCursor(row, column);
        cursorKnown_ = true;
        cursorRow_ = row;
        cursorColumn_ = column;
    }
    if (cursorVisible_ != visible)
        out += visible ? codes_.showCursor : codes_.hideCursor;
    cursorVisible_ = visible;
}
