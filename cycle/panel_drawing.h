#pragma once

#include "cycle/progress_panel.h"
#include "services/console/console.h"

// Bring rows 1 to 4 to what drawing the frame over them writes, leaving the
// cursor at column 1 of the row below and the colour 15, while writing only
// what would change: the panel redraws for every line the passes read.
void drawPanel(Console& console, const PanelFrame& frame, ProgressPanel& panel);
