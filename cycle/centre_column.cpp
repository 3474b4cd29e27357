#include "cycle/centre_column.h"

#include "services/text/rounding.h"

void centreColumn(Console& console, std::string_view text)
{
    float column = 40.0F - static_cast<float>(text.size()) / 2.0F;
    console.placeCursor(std::nullopt, roundToInteger(column));
}

void writeCentred(Console& console, std::string_view text)
{
    centreColumn(console, text);
    console.writeText(text, LineEnd::follows);
}
