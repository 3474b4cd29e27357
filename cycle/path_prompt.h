#pragma once

#include "services/console/console.h"
#include "services/flow/screen_call.h"
#include "services/text/text.h"

// Ask for the listing's path on the current row and read it key by key into
// enteredPath (which the caller has emptied): keys upper-cased and echoed with
// the input mark behind them, backspace and 127 erase, Enter ends. Keys that
// could not be shown on the prompt's row are refused with the bell. ESC calls
// showShutdownScreen, which does not return. Leaves the cursor at column 1 of
// the next row.
void promptForPath(Console& console, Text& enteredPath, const ScreenCall& showShutdownScreen);
