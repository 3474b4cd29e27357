#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "services/console/console.h"

// A piece of a row written in a colour of its own.
struct ColouredPiece {
    int colour;
    std::string_view text;
};

// A piece in this colour goes out in the colour already in force.
inline constexpr int colourInForce = -1;

// Write the pieces of one row, each by the fit rule on its own (a piece that
// does not fit the rest of the row moves whole to the next one), the last one
// followed by a line end.
void writeColouredRow(Console& console, std::span<const ColouredPiece> pieces);

inline void writeColouredRow(Console& console, std::initializer_list<ColouredPiece> pieces)
{
    writeColouredRow(console, std::span(pieces.begin(), pieces.size()));
}
