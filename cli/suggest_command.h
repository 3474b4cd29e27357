#pragma once

#include <string>
#include <vector>

#include "cli/batch_conversion.h"

// Work out the layout of each listing and print it as a declaration ready to
// save in the types file, each choice with its reason as a comment. The exit
// status: 0 when every listing was read, 1 when one could not be, 2 when no
// listing was given.
int runSuggest(const std::vector<std::string>& listings, const CommandOutput& output);
