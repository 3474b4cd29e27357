#pragma once

#include <cstdint>

#include "services/text/text.h"

// Text forms of numbers: a sign character ("-", or a blank for zero and
// above) followed by the digits. Integers of every width use the same rule.
// A single keeps at most 7 significant digits, a double 16 and writes its
// exponent with "D" instead of "E".
Text numberText(std::int16_t value);
Text numberText(std::int32_t value);
Text numberText(std::int64_t value);
Text numberText(float value);
Text numberText(double value);

// The printed form, as a number is written to the screen: the text form
// followed by one blank.
Text printedForm(std::int16_t value);
Text printedForm(std::int32_t value);
Text printedForm(std::int64_t value);
Text printedForm(float value);
