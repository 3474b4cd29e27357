#include "cycle/panel_percentage.h"

#include "services/text/number_parse.h"
#include "services/text/number_text.h"
#include "services/text/rounding.h"
#include "services/text/text_rules.h"

// Rounded twice, through double, and still the single nearest to the
// quotient for any total below 2^29.
float progressRatioOf(std::int64_t areasDone, std::int64_t progressTotal)
{
    return static_cast<float>(static_cast<double>(areasDone) / static_cast<double>(progressTotal));
}

Text percentCutFrom(float ratio)
{
    const Text ratioText = numberText(ratio);
    Text t(trimLeading(ratioText));
    if (ratio >= 0.1f && ratio < 1) {
        if (t.size() == 2)
            t += "0";
        return joinTexts(midPart(t, 2, 2), "%");
    }
    if (leftPart(t, 2) == ".0")
        return joinTexts(midPart(t, 3, 1), "%");
    return ratio >= 1 ? "100%" : "0%";
}

// From 10% on the percentage has two digits, so only a smaller ratio is cut.
bool showsNoPercentage(std::int64_t areasDone, std::int64_t progressTotal)
{
    if (areasDone == 0 || progressTotal == 0)
        return true;
    const float ratio = progressRatioOf(areasDone, progressTotal);
    return ratio < 0.1f && percentCutFrom(ratio) == "0%";
}

std::optional<int> barLengthOf(std::string_view percentText)
{
    const double percent = parseNumber(percentText);
    if (percent == 0)
        return std::nullopt;
    return roundToInteger(percent / 2);
}
