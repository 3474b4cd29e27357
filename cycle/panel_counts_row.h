#pragma once

#include "cycle/panel_frame.h"
#include "services/console/console.h"

// Row 2 of the progress panel, "Reading record #... finished." with its line
// end, from the cursor at column 1 of its row. previous is the frame the row
// was last drawn from when the cells still hold that drawing at this place,
// or null. Remembers the counts' texts in memo.
void writeCountsRow(Console& console, const PanelFrame& frame, PanelDrawing& memo, const PanelFrame* previous);
