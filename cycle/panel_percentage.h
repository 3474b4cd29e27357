#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "services/text/text.h"

// The percentage of the progress panel and its bar, from the ratio of the
// area blocks done to the progress total.

// areasDone / progressTotal as a single.
float progressRatioOf(std::int64_t areasDone, std::int64_t progressTotal);

// The percentage cut out of the ratio's text form: the first two digits
// behind the point from 10% on, the digit after ".0" below that. Anything in
// exponent form reads as 0%, which is why some small ratios show no bar.
Text percentCutFrom(float ratio);

// Whether the panel shows 0% (and "Not Available") for these counts.
bool showsNoPercentage(std::int64_t areasDone, std::int64_t progressTotal);

// The bar's cells for a percentage text, one for every 2% rounded to even;
// none for 0%, which shows "Not Available" instead.
std::optional<int> barLengthOf(std::string_view percentText);
