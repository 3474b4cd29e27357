#include "cycle/coloured_row.h"

void writeColouredRow(Console& console, std::span<const ColouredPiece> pieces)
{
    for (const ColouredPiece& piece : pieces) {
        if (piece.colour != colourInForce)
            console.setColour(piece.colour);
        console.writeText(piece.text, &piece == &pieces.back() ? LineEnd::follows : LineEnd::none);
    }
}
