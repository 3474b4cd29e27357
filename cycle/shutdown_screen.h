#pragma once

#include "cycle/program.h"

// Say why the program ends, show the box with its name and credits, wait for
// a key and end the program: status 0 after ESC, 1 after the error report.
[[noreturn]] void showShutdownScreen(Program& program);
