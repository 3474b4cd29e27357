#pragma once

#include <string>

#include "conversion/rich_layout.h"

// A type of the types file in words, for the list of types: its name word,
// the fields left out, the description, continuations, headers and ignored
// lines.
std::string layoutDescription(const RichLayout& layout);
