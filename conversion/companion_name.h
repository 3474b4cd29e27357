#pragma once

#include <string_view>

#include "services/text/text.h"

// The path with everything after the last "." of its last component (the
// last character never counts) replaced by the extension: the name of a file
// kept beside the listing. Fails with illegalFunctionCall, for a listing
// without an extension, when there is no such ".".
Text companionName(std::string_view path, std::string_view extension);

// The names of the intermediate file and the converted listing beside a
// listing.
struct CompanionNames {
    Text intermediate;
    Text converted;
};
