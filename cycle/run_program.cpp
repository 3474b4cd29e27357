#include "cycle/run_program.h"

#include <string_view>

#include "conversion/listing_conversion.h"
#include "cycle/completion_report.h"
#include "cycle/error_report.h"
#include "cycle/path_prompt.h"
#include "cycle/progress_panel.h"
#include "cycle/shutdown_screen.h"
#include "cycle/title_screen.h"
#include "cycle/type_menu.h"
#include "services/console/colours.h"
#include "services/flow/error_code.h"

namespace {

constexpr std::string_view retryMessage = "Sorry, the path you supplied is invalid.  Please try again.";

void showRetryMessage(Console& console)
{
    console.setColour(white);
    console.writeText(retryMessage, LineEnd::follows);
    console.waitForKey(); // any key, ESC too, starts the cycle again
}

void convertListing(Program& program, const ScreenCall& showShutdown)
{
    const Text& listing = program.state.enteredPath;
    ConversionFiles opened = openConversionFiles(program.files, listing);
    const FileHandle configuration = program.files.openForReading(configurationName);
    program.console.clearViewport();
    showTypeMenu(program.console, program.files, configuration, program.types);
    chooseType(program.console, program.types, program.state, showShutdown);
    // A panel of its own for each conversion, on the screen the menu cleared.
    ProgressPanel panel(program.console, program.counters, program.state, showShutdown);
    runPasses(program.types.entry(program.state.chosenType), program.counters, program.files, opened, listing, panel);
    panel.finish();
    // Left naming the converted listing for the completion report.
    program.state.companionExtension = "BBS";
    program.state.companionName = opened.names.converted;
    showCompletionReport(program.console, program.counters, program.state);
}

void runOneCycle(Program& program, const ScreenCall& showShutdown)
{
    program.state.enteredPath.clear();
    showTitleScreen(program.console);
    promptForPath(program.console, program.state.enteredPath, showShutdown);
    if (program.state.enteredPath.empty())
        showRetryMessage(program.console);
    else
        convertListing(program, showShutdown);
}

} // namespace

void runCycle(Program& program)
{
    const ScreenCall showShutdown = [&program] { showShutdownScreen(program); };
    for (;;)
        runOneCycle(program, showShutdown);
}

void runProgram(Console& console, TextFile& files)
{
    Program program{console, files};
    // The one place a failure is caught: everything raised below ends here.
    try {
        runCycle(program);
    } catch (const Failure& failure) {
        reportFailure(program, failure.code);
    }
}
