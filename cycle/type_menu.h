#pragma once

#include "conversion/listing_type.h"
#include "cycle/cycle_state.h"
#include "services/console/console.h"
#include "services/files/text_file.h"
#include "services/flow/screen_call.h"

// Load the open configuration file into the table, listing each entry on
// screen as its name is read, then the types of the types file beside it, if
// there is one, numbered on; and ask for a type.
void showTypeMenu(Console& console, TextFile& files, FileHandle configuration, TypeTable& table);

// Wait for the digit of a listed type; record it and the start time and clear
// the screen. ESC calls showShutdownScreen, which does not return.
void chooseType(Console& console, const TypeTable& table, CycleState& state, const ScreenCall& showShutdownScreen);
