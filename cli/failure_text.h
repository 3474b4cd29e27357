#pragma once

#include <string>
#include <string_view>

#include "conversion/listing_type.h"
#include "services/flow/error_code.h"

// A failure in words for the command line, as Linux tools say it:
// "FILE: what went wrong (code N)". The file is the one the failure concerns,
// or `given` (the name the command was given, as it was spelt) when the
// failure concerns that file or names none. A failure without a reason of its
// own takes the error report's message for its code.
std::string failureText(const Failure& failure, std::string_view given);

// The same for a failure met converting the listing, or trying it: another
// program holding the listing or its intermediate file is said of the
// listing.
std::string listingFailureText(const Failure& failure, std::string_view listing);

// The same with the type it was converted with: a column of the type that
// the passes cannot use is named.
std::string listingFailureText(const Failure& failure, std::string_view listing, const ListingType& type);

// The same for the configuration file: a default one that is missing is said
// with the folder it was looked for in.
std::string configurationFailureText(const Failure& failure, std::string_view configuration,
                                     std::string_view where);

// The path of the file a name given on the command line stands for, as the
// host spells it, relative to the working directory without "./".
std::string hostPathOf(std::string_view name);
