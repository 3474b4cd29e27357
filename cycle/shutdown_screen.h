#pragma once

#include "cycle/program.h"

// Say why the program ends, show the box with its name and credits, wait for
// a key, close every open file and end the program with status 0.
[[noreturn]] void showShutdownScreen(Program& program);
