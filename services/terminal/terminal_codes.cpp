#include "services/terminal/terminal_codes.h"

#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; this one collides with a field.
#undef bell

#include <string_view>

namespace {

// A capability string with its padding delays ("$<5>") taken out:
// the terminals this runs on need no padding, and the text of one must never
// reach the screen.
std::string withoutPadding(std::string_view text)
{
    std::string result;
    while (!text.empty()) {
        auto start = text.find("$<");
        auto end = start == std::string_view::npos ? start : text.find('>', start);
        if (end == std::string_view::npos) {
            result += text;
            break;
        }
        result += text.substr(0, start);
        text.remove_prefix(end + 1);
    }
    return result;
}

const char* capabilityText(const char* name)
{
    char* text = tigetstr(name);
    return text == nullptr || text == reinterpret_cast<char*>(-1) ? nullptr : text;
}

std::string capability(const char* name)
{
    const char* text = capabilityText(name);
    return text ? withoutPadding(text) : std::string();
}

std::string withParameters(const char* format, int first, int second = 0)
{
    return withoutPadding(tiparm(format, first, second));
}

// The terminfo names of the extended keys, with the keyboard code each gives.
struct KeyCapability {
    const char* name;
    char keyboardCode;
};
constexpr KeyCapability keyCapabilities[] = {
    {"kf1", 59},    {"kf2", 60},    {"kf3", 61},    {"kf4", 62},    {"kf5", 63},    {"kf6", 64},
    {"kf7", 65},    {"kf8", 66},    {"kf9", 67},    {"kf10", 68},   {"kf11", static_cast<char>(133)},
    {"kf12", static_cast<char>(134)}, {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77},
    {"khome", 71},  {"kend", 79},   {"kpp", 73},    {"knp", 81},    {"kich1", 82},  {"kdch1", 83},
};

void addColours(TerminalCodes& codes)
{
    const char* ansiForeground = capabilityText("setaf");
    const char* ansiBackground = capabilityText("setab");
    const char* paletteForeground = capabilityText("setf");
    const char* paletteBackground = capabilityText("setb");
    bool ansi = ansiForeground && ansiBackground;
    bool palette = paletteForeground && paletteBackground;
    int colours = tigetnum("colors");
    if (colours < 8 || (!ansi && !palette))
        return;
    codes.colours = {colours, ansi ? ColourOrder::ansi : ColourOrder::palette};
    const char* foreground = ansi ? ansiForeground : paletteForeground;
    const char* background = ansi ? ansiBackground : paletteBackground;
    for (int colour = 0; colour < static_cast<int>(codes.foreground.size()) && colour < colours; ++colour)
        codes.foreground[static_cast<std::size_t>(colour)] = withParameters(foreground, colour);
    for (int colour = 0; colour < static_cast<int>(codes.background.size()); ++colour)
        codes.background[static_cast<std::size_t>(colour)] = withParameters(background, colour);
}

void addLineDrawing(TerminalCodes& codes)
{
    std::string pairs = capability("acsc");
    codes.enableLineDrawing = capability("enacs");
    codes.enterLineDrawing = capability("smacs");
    codes.exitLineDrawing = capability("rmacs");
    if (codes.enterLineDrawing.empty() || codes.exitLineDrawing.empty())
        return;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        auto name = static_cast<unsigned char>(pairs[i]);
        if (name < codes.lineDrawing.size())
            codes.lineDrawing[name] = pairs[i + 1];
    }
}

} // namespace

bool loadTerminfo(int outputFd)
{
    int status = 0;
    return setupterm(nullptr, outputFd, &status) == OK;
}

TerminalCodes terminfoCodes(bool unicode)
{
    TerminalCodes codes;
    std::string cursorAddress = capability("cup");
    if (!cursorAddress.empty()) {
        codes.moveCursor = [cursorAddress](int row, int column) {
            return withParameters(cursorAddress.c_str(), row, column);
        };
    }
    codes.clearScreen = capability("clear");
    codes.resetAttributes = capability("sgr0");
    codes.bold = capability("bold");
    codes.blink = capability("blink");
    codes.showCursor = capability("cnorm");
    codes.hideCursor = capability("civis");
    codes.bell = capability("bel");
    codes.unicode = unicode;
    codes.safeBottomRight = tigetflag("am") <= 0 || tigetflag("xenl") > 0;
    addColours(codes);
    if (!unicode)
        addLineDrawing(codes);
    for (const KeyCapability& key : keyCapabilities) {
        std::string sequence = capability(key.name);
        if (!sequence.empty())
            codes.keySequences.emplace_back(sequence, Text{'\0', key.keyboardCode});
    }
    return codes;
}
