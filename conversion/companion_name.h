#pragma once

#include <string_view>

#include "services/text/text.h"

// The path with everything after its last "." (the last character never
// counts) replaced by the extension: the name of a file kept beside the
// listing. Fails with illegalFunctionCall when there is no such ".".
Text companionName(std::string_view path, std::string_view extension);

// The names of the intermediate file and the converted listing beside a
// listing.
struct CompanionNames {
    Text intermediate;
    Text converted;
};
