#pragma once

// Run the command the arguments name (zorlx convert, zorlx check, --help,
// --version) and return its exit status. Needs no terminal.
int runCommandLine(int argc, char** argv);
