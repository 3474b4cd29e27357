#pragma once

#include "cycle/cycle_state.h"

// Set companionName to enteredPath with everything after its last "." (the
// last character never counts) replaced by companionExtension. Fails with
// illegalFunctionCall when there is no such ".".
void replaceExtension(CycleState& state);
