#include "services/terminal/colour_map.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourMap, PaletteColoursTakeTheirAnsiNumbers)
{
    struct Case {
        int palette, ansi;
    };
    // Blue and red, cyan and brown change places; bright colours keep 8 up.
    for (Case c : {Case{0, 0}, Case{1, 4}, Case{2, 2}, Case{3, 6}, Case{4, 1}, Case{5, 5}, Case{6, 3}, Case{7, 7},
                   Case{8, 8}, Case{9, 12}, Case{11, 14}, Case{12, 9}, Case{14, 11}, Case{15, 15}})
        EXPECT_EQ(terminalColourFor(c.palette, ColourOrder::ansi), c.ansi) << c.palette;
    for (int palette = 0; palette < 16; ++palette)
        EXPECT_EQ(terminalColourFor(palette, ColourOrder::palette), palette);
}

TEST(ColourMap, SixteenColourTerminalsShowBrightForegroundsAsColours)
{
    ColourSupport support{256, ColourOrder::ansi};
    EXPECT_EQ(penFor(0x4E, support), (TerminalPen{11, 1, false, false})); // yellow on red
    EXPECT_EQ(penFor(0x07, support), (TerminalPen{7, 0, false, false}));
    EXPECT_EQ(penFor(0x8F, support), (TerminalPen{15, 0, false, true}));
    EXPECT_EQ(penFor(0x71, support), (TerminalPen{4, 7, false, false})); // blue on light grey
    EXPECT_EQ(penFor(0x16, {16, ColourOrder::ansi}), (TerminalPen{3, 4, false, false})); // brown on blue
}

TEST(ColourMap, EightColourTerminalsShowBrightForegroundsInBold)
{
    ColourSupport support{8, ColourOrder::ansi};
    EXPECT_EQ(penFor(0x4E, support), (TerminalPen{3, 1, true, false}));
    EXPECT_EQ(penFor(0x08, support), (TerminalPen{0, 0, true, false}));
    EXPECT_EQ(penFor(0x07, support), (TerminalPen{7, 0, false, false}));
    EXPECT_EQ(penFor(0xCC, {8, ColourOrder::palette}), (TerminalPen{4, 4, true, true}));
}

TEST(ColourMap, TerminalsWithoutColoursKeepBoldAndBlink)
{
    EXPECT_EQ(penFor(0x4E, {}), (TerminalPen{-1, -1, true, false}));
    EXPECT_EQ(penFor(0x87, {}), (TerminalPen{-1, -1, false, true}));
}

} // namespace
