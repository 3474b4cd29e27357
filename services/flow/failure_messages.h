#pragma once

#include <span>
#include <string>
#include <string_view>

#include "services/flow/error_code.h"

// The lines the error report writes for a failure code, one per row: one,
// two or three of them. A code without an entry of its own gets the line
// that asks the user to tell the program's writer.
std::span<const std::string_view> failureMessage(ErrorCode code);

// The same lines joined by blanks into one, for a message on a single line.
std::string failureMessageLine(ErrorCode code);
