#include "services/terminal/colour_map.h"

#include <array>

#include "services/console/screen.h"

namespace {

// The palette colours 0-7 in ANSI numbering: the palette puts blue in bit 0
// and red in bit 2, ANSI the other way round (brown is ANSI's dark yellow).
constexpr std::array<int, 8> ansiColours = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int brightColours = 8;

} // namespace

int terminalColourFor(int paletteColour, ColourOrder order)
{
    int dark = paletteColour % brightColours;
    int bright = paletteColour - dark;
    int colour = order == ColourOrder::ansi ? ansiColours[static_cast<std::size_t>(dark)] : dark;
    return bright + colour;
}

TerminalPen penFor(std::uint8_t attribute, ColourSupport support)
{
    int foreground = foregroundOf(attribute);
    bool sixteen = support.colours >= 2 * brightColours;
    TerminalPen pen;
    pen.blink = blinksWith(attribute);
    pen.bold = !sixteen && foreground >= brightColours;
    if (support.colours >= brightColours) {
        pen.foreground = terminalColourFor(sixteen ? foreground : foreground % brightColours, support.order);
        pen.background = terminalColourFor(backgroundOf(attribute), support.order);
    }
    return pen;
}
