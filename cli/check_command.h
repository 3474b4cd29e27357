#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/batch_conversion.h"

struct CheckOptions {
    TypeFiles typeFiles;
    std::optional<std::string> type;
    std::vector<std::string> listings;
    bool suggest = false; // work out each listing's layout instead
};

// Explain what the configuration file holds and what is wrong with it, then
// list its types; with listings, tell what a conversion with the chosen type
// would make of each, writing nothing. The exit status: 0 when the interactive
// program would load the configuration and convert every listing, 1 when it
// would fail, 2 for bad usage.
int runCheck(const CheckOptions& options, const CommandOutput& output);
