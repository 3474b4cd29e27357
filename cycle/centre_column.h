#pragma once

#include <string_view>

#include "services/console/console.h"

// Place the cursor, on its own row, at the column where the text stands
// centred on the 80-column screen. Halfway columns go to the even neighbour.
void centreColumn(Console& console, std::string_view text);

// Write the text centred on the cursor's row, followed by a line end.
void writeCentred(Console& console, std::string_view text);
