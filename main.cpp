#include "cycle/run_program.h"
#include "services/console.h"
#include "services/terminal/terminal_platform.h"
#include "services/text_file.h"

int main()
{
    TextFile files;
    TerminalPlatform platform(files); // checks the terminal; on failure one line on stderr and exit status 1
    Console console(platform);
    runProgram(console, files); // never returns
}
