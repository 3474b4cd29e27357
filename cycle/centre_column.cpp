#include "cycle/centre_column.h"

#include "services/text/rounding.h"

std::string_view centreColumn(Console& console, std::string_view text)
{
    float column = 40.0F - static_cast<float>(text.size()) / 2.0F;
    console.placeCursor(std::nullopt, roundToInteger(column));
    return text;
}
