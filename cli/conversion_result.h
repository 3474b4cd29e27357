#pragma once

#include <string>

#include "conversion/conversion_counters.h"

// What one listing's conversion reports: the counts of the completion report
// and the time it took.
struct ConversionResult {
    std::string listing;   // as given on the command line
    std::string converted; // the converted listing's path on the host
    ConversionCounters counters;
    double seconds = 0;
};

// "LISTING -> CONVERTED: N records read, N file areas, N records converted, S s"
std::string resultLine(const ConversionResult& result);

// The same fields as one JSON object on one line.
std::string resultJson(const ConversionResult& result);

// A JSON string literal for bytes: well-formed UTF-8 kept; control
// characters (C0, DEL, C1), quotes and backslashes escaped; any other byte
// (0x80-0xFF) as the escaped lone surrogate U+DC00 + byte (\udcXX), so that
// the bytes can be recovered.
std::string jsonString(std::string_view bytes);
