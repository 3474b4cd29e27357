#pragma once

#include "cycle/program.h"
#include "services/flow/error_code.h"

// Write the message and the code of a failure from the top of the screen,
// mark the run as failed and wait for a key, so that the report can be read,
// then end the program through the shutdown screen.
[[noreturn]] void reportFailure(Program& program, ErrorCode code);
