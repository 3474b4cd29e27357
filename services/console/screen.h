#pragma once

#include <array>
#include <cstdint>

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

// The column the cursor takes after a character is written in the last
// column: the wrap to the next row waits until something more is written.
inline constexpr int deferredWrapColumn = screenColumns + 1;

// One character cell: a code page 437 byte and its attribute (bits 0-3
// foreground, 4-6 background, 7 blink).
struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;

    friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr int foregroundOf(std::uint8_t attribute) { return attribute & 0x0F; }
constexpr int backgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
constexpr bool blinksWith(std::uint8_t attribute) { return (attribute & 0x80) != 0; }

// The state of the text screen: what every cell holds, where the cursor
// stands and which band of rows clears and scrolls. Rows and columns count
// from 1.
struct Screen {
    std::array<Cell, screenRows * screenColumns> cells{};
    int cursorRow = 1;
    int cursorColumn = 1; // 1 to deferredWrapColumn
    int viewportTop = 1;
    int viewportBottom = screenRows - 1;

    Cell& at(int row, int column) { return cells[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)]; }
    const Cell& at(int row, int column) const { return cells[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)]; }
};
