#pragma once

#include "services/console/console.h"

// Clear the screen and draw the title: program name, version, credit, the
// warning about companion extensions and the ESC hint. Leaves the cursor at
// row 14, column 1, in colour 15, where the path prompt begins.
void showTitleScreen(Console& console);
