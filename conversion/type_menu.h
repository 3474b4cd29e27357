#pragma once

#include "conversion/listing_type.h"
#include "conversion/progress_hook.h"
#include "cycle/cycle_state.h"
#include "services/console.h"
#include "services/text_file.h"

// Read every entry of the open configuration file into the table, listing
// each on screen as it is read, close the file and ask for a type.
void loadTypeTable(Console& console, TextFile& files, FileHandle configuration, TypeTable& table);

// Wait for the digit of a listed type; record it and the start time and clear
// the screen. ESC calls showShutdownScreen, which does not return.
void chooseType(Console& console, const TypeTable& table, CycleState& state, const ScreenCall& showShutdownScreen);
