#include <exception>

#include "cycle/run_program.h"
#include "services/console/console.h"
#include "services/files/text_file.h"
#include "services/terminal/terminal_platform.h"

int main()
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
