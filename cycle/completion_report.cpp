#include "cycle/completion_report.h"

#include <string_view>

#include "cycle/coloured_row.h"
#include "cycle/elapsed_time.h"
#include "services/console/colours.h"
#include "services/text/number_text.h"

namespace {

constexpr int textColour = white;
constexpr int nameColour = yellow;
constexpr int countColour = lightRed;

void writeReport(Console& console, const ConversionCounters& counters, const CycleState& state,
                 std::int32_t totalSeconds)
{
    const std::string_view name = state.companionName;
    const Text records = printedForm(counters.recordsRead);
    const Text areas = printedForm(counters.areasFound);
    const Text converted = printedForm(counters.recordsConverted);
    const Text seconds = printedForm(totalSeconds);
    writeColouredRow(console, {{textColour, "Compilation Report:"}});
    writeColouredRow(console, {{textColour, ""}});
    writeColouredRow(console, {{textColour, "The file "}, {nameColour, name}, {textColour, " has been created."}});
    writeColouredRow(console,
                     {{textColour, "A total of"}, {countColour, records}, {textColour, "records were encountered."}});
    writeColouredRow(console,
                     {{textColour, "A total of"}, {countColour, areas}, {textColour, "ZORV file areas were encountered."}});
    writeColouredRow(console, {{textColour, "A total of"},
                               {countColour, areas},
                               {textColour, "ZORV file areas were included into "},
                               {nameColour, name},
                               {textColour, "."}});
    writeColouredRow(console, {{textColour, "A total of"},
                               {countColour, converted},
                               {textColour, "records were considered uploadable."}});
    writeColouredRow(console, {{textColour, "A total of"},
                               {countColour, converted},
                               {textColour, "records were included in "},
                               {nameColour, name},
                               {textColour, "."}});
    writeColouredRow(console, {{textColour, "Total Time:"}, {textColour, seconds}, {textColour, "seconds."}});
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
    console.setColour(white, black);
    console.clearViewport();
    writeReport(console, counters, state, totalSeconds);
    console.waitForKey();

    counters = ConversionCounters{};
}
