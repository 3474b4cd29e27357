#pragma once

#include <initializer_list>
#include <string_view>

#include "services/text.h"

// Join the parts into a buffer that the caller keeps from line to line, so
// that a pass builds its output lines without allocating one per line. Fails
// with illegalFunctionCall, as joining texts does, when the result would be
// longer than maxTextLength. The parts must not point into the buffer.
std::string_view joinInto(Text& buffer, std::initializer_list<std::string_view> parts);
