#include <exception>

#include "cli/command_line.h"
#include "cycle/run_program.h"
#include "services/console/console.h"
#include "services/files/text_file.h"
#include "services/terminal/terminal_platform.h"

namespace {

// The full-screen program, on the terminal it is started from.
void runInteractive()
{
    TextFile files;
    // Every way out closes the files before the terminal is given back.
    TerminalPlatform platform([&files] { files.closeAllFiles(); }); // refuses an unfit terminal with status 1
    Console console(platform);
    try {
        runProgram(console, files); // never returns
    } catch (const std::exception& fault) {
        platform.abandon(fault.what());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        return runCommandLine(argc, argv);
    runInteractive();
}
