#include "services/terminal/screen_renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Codes that spell out what the renderer asks of the terminal.
TerminalCodes spelledCodes(bool unicode = true, int colours = 256)
{
    TerminalCodes codes;
    codes.moveCursor = [](int row, int column) {
        return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
    };
    codes.clearScreen = "{C}";
    codes.resetAttributes = "{0}";
    codes.bold = "{B}";
    codes.blink = "{K}";
    for (int colour = 0; colour < 16; ++colour)
        codes.foreground[static_cast<std::size_t>(colour)] = "{f" + std::to_string(colour) + "}";
    for (int colour = 0; colour < 8; ++colour)
        codes.background[static_cast<std::size_t>(colour)] = "{b" + std::to_string(colour) + "}";
    codes.colours = {colours, ColourOrder::ansi};
    codes.showCursor = "{S}";
    codes.hideCursor = "{H}";
    codes.unicode = unicode;
    codes.enterLineDrawing = "{(}";
    codes.exitLineDrawing = "{)}";
    for (char name : std::string_view("qxlkmjtuvwn0a`~f"))
        codes.lineDrawing[static_cast<std::size_t>(name)] = name;
    return codes;
}

class ScreenRendererTest : public ::testing::Test {
protected:
    TerminalCodes codes = spelledCodes();
    ScreenRenderer renderer{codes};
    Screen screen;

    std::string render()
    {
        std::string out;
        renderer.render(screen, out);
        return out;
    }
    void put(int row, int column, std::uint8_t character, std::uint8_t attribute = 0x07)
    {
        screen.at(row, column) = {character, attribute};
    }
};

TEST_F(ScreenRendererTest, TheFirstRenderClearsAndDrawsEveryCell)
{
    put(1, 1, 'A');
    put(25, 80, 'Z');
    std::string out = render();
    EXPECT_TRUE(out.starts_with("{0}{C}<0,0>{f7}{b0}A   ")) << out.substr(0, 40);
    EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 80 * 25 - 2);
    EXPECT_TRUE(out.ends_with("Z<0,0>{S}")) << out.substr(out.size() - 20);
}

TEST_F(ScreenRendererTest, AnUnchangedScreenSendsNothing)
{
    render();
    EXPECT_EQ(render(), "");
}

TEST_F(ScreenRendererTest, OnlyTheChangedCellsAreSentWithOneMovePerRun)
{
    render();
    put(5, 10, 'X');
    put(5, 11, 'Y');
    put(7, 1, 'Z');
    EXPECT_EQ(render(), "<4,9>XY<6,0>Z<0,0>");
}

TEST_F(ScreenRendererTest, OnlyTheColoursThatChangeAreSent)
{
    render();
    put(1, 1, 'a', 0x1F); // white on blue
    put(1, 2, 'b', 0x1E); // yellow on blue
    put(1, 3, 'c', 0x07);
    EXPECT_EQ(render(), "{f15}{b4}a{f11}b{f7}{b0}c<0,0>");
}

TEST_F(ScreenRendererTest, BlinkIsSwitchedOffByAResetThatResendsTheColours)
{
    render();
    put(1, 1, 'a', 0x8F);
    put(1, 2, 'b', 0x0F);
    EXPECT_EQ(render(), "{K}{f15}a{0}{f15}{b0}b<0,0>");
}

TEST_F(ScreenRendererTest, EightColourTerminalsGetBoldForBrightColours)
{
    codes = spelledCodes(true, 8);
    ScreenRenderer eight(codes);
    std::string out;
    eight.render(screen, out);
    put(1, 1, 'a', 0x4E);
    out.clear();
    eight.render(screen, out);
    EXPECT_EQ(out, "{B}{f3}{b1}a<0,0>");
}

TEST_F(ScreenRendererTest, ControlBytesInCellsNeverReachTheTerminal)
{
    for (int byte = 0; byte < 256; ++byte)
        put(1 + byte / 80, 1 + byte % 80, static_cast<std::uint8_t>(byte));
    for (bool unicode : {true, false}) {
        codes = spelledCodes(unicode);
        ScreenRenderer fresh(codes);
        std::string out;
        fresh.render(screen, out);
        for (char sent : out)
            ASSERT_TRUE(static_cast<std::uint8_t>(sent) >= 0x20 && sent != 0x7F) << unicode;
        if (unicode) {
            EXPECT_NE(out.find("\xE2\x86\x90"), std::string::npos); // byte 27 as its arrow
        }
    }
}

TEST_F(ScreenRendererTest, WithoutUnicodeLinesComeFromTheLineDrawingSet)
{
    codes = spelledCodes(false);
    ScreenRenderer ascii(codes);
    std::string out;
    ascii.render(screen, out);
    put(1, 1, 205);
    put(1, 2, 196);
    put(1, 3, 'A');
    put(1, 4, 130); // é
    put(1, 5, 219);
    out.clear();
    ascii.render(screen, out);
    EXPECT_EQ(out, "{(}qq{)}Ae{(}0{)}<0,0>");
}

TEST_F(ScreenRendererTest, TheCellAfterTheTerminalsLastColumnIsPlacedExplicitly)
{
    render();
    put(3, 80, 'X');
    put(4, 1, 'Y');
    EXPECT_EQ(render(), "<2,79>X<3,0>Y<0,0>");
}

TEST_F(ScreenRendererTest, TheCursorInTheDeferredWrapPositionShowsOnTheLastColumn)
{
    render();
    screen.cursorRow = 3;
    screen.cursorColumn = deferredWrapColumn;
    EXPECT_EQ(render(), "<2,79>");
}

TEST_F(ScreenRendererTest, ASmallTerminalGetsWhatFitsAndEverythingOnceItGrows)
{
    put(25, 1, 'L');
    put(1, 80, 'R');
    renderer.resize(20, 70);
    screen.cursorRow = 25;
    std::string small = render();
    EXPECT_EQ(small.find('L'), std::string::npos);
    EXPECT_EQ(small.find('R'), std::string::npos);
    EXPECT_TRUE(small.ends_with("{H}"));
    renderer.resize(30, 100);
    std::string grown = render();
    EXPECT_TRUE(grown.starts_with("{0}{C}"));
    EXPECT_NE(grown.find("<24,0>L"), std::string::npos);
    EXPECT_NE(grown.find("R"), std::string::npos);
    EXPECT_TRUE(grown.ends_with("<24,0>{S}"));
}

TEST_F(ScreenRendererTest, RedrawAllClearsAndSendsEveryCellAgain)
{
    put(2, 2, 'Q');
    render();
    renderer.redrawAll();
    std::string out = render();
    EXPECT_TRUE(out.starts_with("{0}{C}"));
    EXPECT_NE(out.find('Q'), std::string::npos);
}

TEST_F(ScreenRendererTest, TheBottomRightCellIsLeftAloneWhereWritingItWouldScroll)
{
    codes.safeBottomRight = false;
    ScreenRenderer careful(codes);
    put(25, 80, 'Z');
    put(25, 79, 'Y');
    std::string out;
    careful.render(screen, out);
    EXPECT_NE(out.find('Y'), std::string::npos);
    EXPECT_EQ(out.find('Z'), std::string::npos);
}

TEST_F(ScreenRendererTest, RestoringEndsLineDrawingResetsAndShowsTheCursor)
{
    std::string out;
    renderer.appendRestore(out);
    EXPECT_EQ(out, "{)}{0}{S}");
}

} // namespace
