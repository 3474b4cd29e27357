#pragma once

#include <string_view>

#include "services/console/console.h"

// Place the cursor, on its own row, at the column where the text stands
// centred on the 80-column screen, and hand the text back for writing.
// Halfway columns go to the even neighbour.
std::string_view centreColumn(Console& console, std::string_view text);
