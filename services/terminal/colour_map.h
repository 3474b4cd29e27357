#pragma once

#include <cstdint>

// How the terminal shows a cell attribute: the colour numbers to send with its
// set-foreground and set-background strings, and the modes to switch on.
// A colour of -1 means the terminal has no colours and keeps its own.
struct TerminalPen {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;

    friend bool operator==(const TerminalPen&, const TerminalPen&) = default;
};

// How a terminal numbers its colours: in ANSI order (red 1, blue 4), the order
// of setaf/setab, or in the palette order of the text screen (blue 1, red 4),
// the order of the older setf/setb.
enum class ColourOrder { ansi, palette };

// The terminal's colour abilities, as its description states them.
struct ColourSupport {
    int colours = 0; // 0 for a terminal without colours
    ColourOrder order = ColourOrder::ansi;
};

// The colour number the terminal uses for a palette colour 0-7.
int terminalColourFor(int paletteColour, ColourOrder order);

// The pen for a cell attribute. A terminal with 16 colours or more shows the
// bright foregrounds 8-15 as colours of their own; one with 8 (or none) shows
// them as the dark colour in bold.
TerminalPen penFor(std::uint8_t attribute, ColourSupport support);
