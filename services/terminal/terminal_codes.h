#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/terminal/colour_map.h"
#include "services/text/text.h"

// The strings a terminal understands, as its terminfo description gives
// them, and what it can show. Rows and columns count from 0 here.
struct TerminalCodes {
    std::function<std::string(int row, int column)> moveCursor; // empty when the terminal has none
    std::string clearScreen;
    std::string resetAttributes;
    std::string bold;
    std::string blink;
    std::array<std::string, 16> foreground; // by the terminal's colour number
    std::array<std::string, 8> background;
    ColourSupport colours;
    std::string showCursor;
    std::string hideCursor;
    std::string bell;

    // Unicode glyphs, or the line-drawing set and ASCII where there are none.
    bool unicode = false;
    std::string enableLineDrawing; // sent once before the set is first used
    std::string enterLineDrawing;
    std::string exitLineDrawing;
    // The terminal's character for each VT100 line-drawing name; 0 where the
    // set lacks it.
    std::array<char, 128> lineDrawing{};

    // Whether writing the bottom-right cell leaves the screen unscrolled.
    bool safeBottomRight = true;

    // The terminal's own strings for extended keys, with the key they send.
    std::vector<std::pair<std::string, Text>> keySequences;
};

// Load the terminfo description of the terminal named by TERM; false when
// there is none.
bool loadTerminfo(int outputFd);

// The codes of the loaded terminal, for a UTF-8 locale or another.
TerminalCodes terminfoCodes(bool unicode);
