#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conversion/conversion_counters.h"
#include "services/flow/error_code.h"

// What became of a listing: its result put in place, kept from its place by
// a finding, or a failure on the way.
enum class ListingStatus { converted, refused, failed };

struct ListingFailure {
    ErrorCode code;
    std::string message; // as written to the messages
};

// What one listing's conversion reports: the counts of the completion report
// (as far as the passes came), the time it took, and what went wrong.
struct ConversionResult {
    std::string listing;                  // as given on the command line
    std::optional<std::string> converted; // the converted listing's path on the host, once known
    ConversionCounters counters;
    double seconds = 0;
    ListingStatus status = ListingStatus::converted;
    std::optional<ListingFailure> failure;
    std::vector<std::string> warnings;
};

// "LISTING -> CONVERTED: N records read, N file areas, N records converted, S s"
std::string resultLine(const ConversionResult& result);

// Every field as one JSON object on one line, the failure only for a listing
// that failed.
std::string resultJson(const ConversionResult& result);

// A JSON string literal for bytes: well-formed UTF-8 kept; control
// characters (C0, DEL, C1), quotes and backslashes escaped; any other byte
// (0x80-0xFF) as the escaped lone surrogate U+DC00 + byte (\udcXX), so that
// the bytes can be recovered.
std::string jsonString(std::string_view bytes);
