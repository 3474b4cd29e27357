#pragma once

#include "cycle/panel_frame.h"
#include "services/console/console.h"

// Bring rows 1 to 4 to what drawing the frame over them writes, leaving the
// cursor at column 1 of the row below and the colour 15, while writing only
// what would change.
void drawPanel(Console& console, const PanelFrame& frame, PanelDrawing& panel);
