#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/listing_type.h"
#include "conversion/rich_layout.h"
#include "services/files/text_file.h"

// A listing's layout worked out from its lines, with one line of reasons for
// each choice, in the order of the choices.
struct InferredLayout {
    RichLayout layout;
    std::vector<std::string> reasons;
};

// Hands each line of a listing to the visitor, from the first; called once
// for each pass of the inference.
using LinePass = std::function<void(const std::function<void(std::string_view)>& visit)>;

// Work out the layout in two passes over the lines: the first finds the name
// word and the fields after it, the second, with those, the description, the
// continuation lines and the area headers. Memory does not grow with the
// listing; the same lines always give the same layout.
InferredLayout inferLayout(const LinePass& lines);

// How much of a listing the inference reads: a layout shows in its first
// lines, and a listing of hundreds of megabytes is converted in about the
// time a six-line type takes.
inline constexpr std::size_t sampleBytes = std::size_t{8} << 20;

// The same for a listing read through the file service, over its lines in
// the first sampleBytes; a failure to read it is raised.
InferredLayout inferListingLayout(TextFile& files, std::string_view listing);

// The name --type gives to have each listing's layout worked out from it:
// "auto", in any case.
bool isInferredType(std::string_view type);

// A type of the layout worked out from the listing, named "auto".
ListingType inferredType(TextFile& files, std::string_view listing);

// The inferred layout as a declaration to save in the types file: the reasons
// as comments, then its [[type]] table under the name given.
std::string suggestedDeclaration(std::string_view name, const InferredLayout& inferred);
