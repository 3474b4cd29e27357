#pragma once

#include "cycle/program.h"
#include "services/console/console.h"
#include "services/files/text_file.h"

// Run conversion cycles until the user ends the program or a failure does;
// every failure is reported here. Never returns.
[[noreturn]] void runProgram(Console& console, TextFile& files);

// Title screen, path prompt, the listing's files, type menu, passes and
// report, again and again. Leaves only by ending the program or by a failure.
[[noreturn]] void runCycle(Program& program);
