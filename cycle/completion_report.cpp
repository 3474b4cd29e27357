#include "cycle/completion_report.h"

#include <initializer_list>
#include <string_view>

#include "cycle/elapsed_time.h"
#include "services/text/number_text.h"

namespace {

constexpr int textColour = 15;
constexpr int nameColour = 14;
constexpr int countColour = 12;

struct ColouredPiece {
    int colour;
    std::string_view text;
};

// Write the pieces of one report row, each by the fit rule on its own, so a
// piece that does not fit the rest of the row moves whole to the next one.
void writeRow(Console& console, std::initializer_list<ColouredPiece> pieces)
{
    const ColouredPiece* last = pieces.end() - 1;
    for (const ColouredPiece& piece : pieces) {
        console.setColour(piece.colour);
        console.writeText(piece.text, &piece == last ? LineEnd::follows : LineEnd::none);
    }
}

void writeReport(Console& console, const ConversionCounters& counters, const CycleState& state,
                 std::int32_t totalSeconds)
{
    const std::string_view name = state.companionName;
    const Text records = printedForm(counters.recordsRead);
    const Text areas = printedForm(counters.areasFound);
    const Text converted = printedForm(counters.recordsConverted);
    const Text seconds = printedForm(totalSeconds);
    writeRow(console, {{textColour, "Compilation Report:"}});
    writeRow(console, {{textColour, ""}});
    writeRow(console, {{textColour, "The file "}, {nameColour, name}, {textColour, " has been created."}});
    writeRow(console, {{textColour, "A total of"}, {countColour, records}, {textColour, "records were encountered."}});
    writeRow(console,
             {{textColour, "A total of"}, {countColour, areas}, {textColour, "ZORV file areas were encountered."}});
    writeRow(console, {{textColour, "A total of"},
                       {countColour, areas},
                       {textColour, "ZORV file areas were included into "},
                       {nameColour, name},
                       {textColour, "."}});
    writeRow(console, {{textColour, "A total of"},
                       {countColour, converted},
                       {textColour, "records were considered uploadable."}});
    writeRow(console, {{textColour, "A total of"},
                       {countColour, converted},
                       {textColour, "records were included in "},
                       {nameColour, name},
                       {textColour, "."}});
    writeRow(console, {{textColour, "Total Time:"}, {textColour, seconds}, {textColour, "seconds."}});
}

} // namespace

void showCompletionReport(Console& console, ConversionCounters& counters, const CycleState& state)
{
    console.writeText("Compilation complete!", LineEnd::follows);
    // The clock stops here: the waits below are not part of the total time.
    const std::int32_t totalSeconds = elapsedSeconds(state.startTime, console.readClock());
    console.waitForKey();

    // From here on clearing and scrolling take in row 25 as well.
    console.resetViewport();
    console.setColour(15, 0);
    console.clearViewport();
    writeReport(console, counters, state, totalSeconds);
    console.waitForKey();

    counters = ConversionCounters{};
}
