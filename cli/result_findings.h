#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/listing_survey.h"
#include "conversion/listing_type.h"

// What makes a conversion's result one that must not replace the converted
// listing before it, each finding in words that say why and what to do.

// The findings of a listing's first bytes: line ends of LF alone, no text.
std::vector<std::string> listingFindings(const ListingSurvey& survey);

// The findings of a result of `records` file records, with the type that
// made it, set against the `before` records of the converted listing it
// would replace, if there is one.
std::vector<std::string> recordFindings(std::int64_t records, std::optional<std::int64_t> before,
                                        const ListingType& type, std::string_view converted);

// What becomes of the converted listing when a finding keeps the result from
// its place.
std::string refusalText(std::string_view converted);
