#include "cycle/run_program.h"

#include <string_view>

#include "conversion/companion_name.h"
#include "conversion/listing_passes.h"
#include "conversion/reformat_pass.h"
#include "cycle/completion_report.h"
#include "cycle/error_report.h"
#include "cycle/path_prompt.h"
#include "cycle/progress_panel.h"
#include "cycle/shutdown_screen.h"
#include "cycle/title_screen.h"
#include "cycle/type_menu.h"
#include "services/flow/error_code.h"

namespace {

constexpr std::string_view retryMessage = "Sorry, the path you supplied is invalid.  Please try again.";
constexpr std::string_view configurationName = "ZORLX.CFG";
constexpr int white = 15;

// The screens the conversion steps call back into.
struct ScreenCalls {
    ScreenCall shutdown;
    ScreenCall progress;
};

void showRetryMessage(Console& console)
{
    console.setColour(white);
    console.writeText(retryMessage, LineEnd::follows);
    console.waitForKey(); // any key, ESC too, starts the cycle again
}

// Put the extension on the entered path and leave the name in companionName.
void nameCompanion(CycleState& state, std::string_view extension)
{
    state.companionExtension = extension;
    state.companionName = companionName(state.enteredPath, extension);
}

// The converted listing must never replace the listing: refuse a listing that
// the converted listing's name reaches (its own extension is BBS, or that name
// is another name or a link for it) before anything is created.
void refuseListingAsConvertedListing(Program& program, FileHandle listing)
{
    nameCompanion(program.state, "BBS");
    if (program.files.reachesOpenFile(listing, program.state.companionName))
        raiseFailure(ErrorCode::fileAlreadyExists);
}

struct CycleFiles {
    PassFiles pass;
    FileHandle configuration;
};

// Open the listing as the pass input, create the intermediate file beside it
// as the pass output and open the configuration file, in this order.
CycleFiles openCycleFiles(Program& program)
{
    CycleState& state = program.state;
    CycleFiles opened;
    opened.pass.input = program.files.openForReading(state.enteredPath);
    refuseListingAsConvertedListing(program, opened.pass.input);
    nameCompanion(state, "TMP");
    opened.pass.output = program.files.openForWriting(state.companionName);
    opened.configuration = program.files.openForReading(configurationName);
    return opened;
}

void convertListing(Program& program, const ScreenCalls& calls)
{
    auto [pass, configuration] = openCycleFiles(program);
    program.console.clearViewport();
    showTypeMenu(program.console, program.files, configuration, program.types);
    chooseType(program.console, program.types, program.state, calls.shutdown);
    const ListingType& type = program.types.entry(program.state.chosenType);
    if (type.markerLength != 0)
        countAreas(type, program.counters, program.files, pass, program.state.enteredPath, calls.progress);
    extractRecords(type, program.counters, program.files, pass, calls.progress);
    reformatListing(type, program.counters, program.files, companionNamesOf(program.state.enteredPath),
                    calls.progress);
    // Left naming the converted listing for the completion report.
    nameCompanion(program.state, "BBS");
    showCompletionReport(program.console, program.counters, program.state, program.panel);
}

void runOneCycle(Program& program, const ScreenCalls& calls)
{
    program.state.enteredPath.clear();
    showTitleScreen(program.console);
    promptForPath(program.console, program.state.enteredPath, calls.shutdown);
    if (program.state.enteredPath.empty())
        showRetryMessage(program.console);
    else
        convertListing(program, calls);
}

} // namespace

void runCycle(Program& program)
{
    ScreenCalls calls;
    calls.shutdown = [&program] { showShutdownScreen(program); };
    calls.progress = [&program, &calls] {
        updateProgress(program.console, program.counters, program.state, program.panel, calls.shutdown);
    };
    for (;;)
        runOneCycle(program, calls);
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
