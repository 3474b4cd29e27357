#pragma once

#include "services/text/text.h"

// The marks of the intermediate file, shared by the pass that writes it and
// the pass that reads it back: every area header stands between two rule
// lines, on a line of its own that starts with the area flag.

// 80 characters of code 205.
const Text& ruleLine();

// The one character of code 251.
const Text& areaFlag();
