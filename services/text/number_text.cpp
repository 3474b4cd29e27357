#include "services/text/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/flow/error_code.h"

namespace {

// Every real starts from the first 16 significant digits of its exact value.
constexpr int takenDigits = 16;

// A decimal value: digits × 10^exponent, where exponent is the power of ten of
// the last digit.
struct DecimalDigits {
    std::string digits;
    int exponent;
};

// How a real type is written: the digits it keeps, its exponent letter, and
// the most significant digits the exact decimal expansion of one of its
// values can have (a single has at most 112, a double 767).
struct RealStyle {
    int keptDigits;
    char exponentLetter;
    int exactDigits;
};

constexpr RealStyle singleStyle{7, 'E', 112};
constexpr RealStyle doubleStyle{16, 'D', 767};
constexpr int longestExactDigits = 767;

// Remove trailing zeros, raising the exponent by one for each.
void dropTrailingZeros(DecimalDigits& value)
{
    const auto lastNonZero = value.digits.find_last_not_of('0');
    value.exponent += static_cast<int>(value.digits.size() - (lastNonZero + 1));
    value.digits.erase(lastNonZero + 1);
}

// The first 16 significant digits of a positive magnitude, cut off (not
// rounded) from its exact decimal expansion, without trailing zeros. Writing
// all exactDigits digits leaves nothing to round.
DecimalDigits leadingDigits(double magnitude, int exactDigits)
{
    char expansion[longestExactDigits + 16];
    const auto written = std::to_chars(expansion, expansion + sizeof expansion, magnitude,
                                       std::chars_format::scientific, exactDigits - 1);
    // expansion reads "d.ddd...e±x": the first digit, the point, the others.
    std::string digits{expansion[0]};
    digits.append(expansion + 2, takenDigits - 1);
    const char* powerStart = std::find(expansion, written.ptr, 'e') + 1;
    int firstPower = 0;
    std::from_chars(powerStart + (*powerStart == '+'), written.ptr, firstPower);
    DecimalDigits value{digits, firstPower - (takenDigits - 1)};
    dropTrailingZeros(value);
    return value;
}

// Keep the first `kept` digits, rounding half up on the next one.
void roundToKeptDigits(DecimalDigits& value, int kept)
{
    const auto size = static_cast<int>(value.digits.size());
    if (size <= kept) {
        return;
    }
    const bool roundUp = value.digits[kept] >= '5';
    value.digits.erase(kept);
    value.exponent += size - kept;
    int position = kept - 1;
    while (roundUp && position >= 0 && value.digits[position] == '9') {
        value.digits[position] = '0';
        --position;
    }
    if (roundUp && position < 0) {
        // All kept digits were 9: the value became 10^kept of the old unit.
        value.digits.assign(1, '1');
        value.exponent += kept;
    } else if (roundUp) {
        ++value.digits[position];
    }
    dropTrailingZeros(value);
}

// The digits placed around a point, when they fit into `kept` places on
// either side of it.
std::string fixedNotation(const DecimalDigits& value)
{
    const auto count = static_cast<int>(value.digits.size());
    const int wholeDigits = count + value.exponent;
    if (wholeDigits <= 0) {
        std::string text(1, '.');
        text.append(static_cast<std::size_t>(-wholeDigits), '0');
        return text + value.digits;
    }
    if (wholeDigits >= count) {
        return value.digits + std::string(wholeDigits - count, '0');
    }
    return value.digits.substr(0, wholeDigits) + "." + value.digits.substr(wholeDigits);
}

// One digit before the point and the power of that digit behind the letter.
std::string exponentNotation(const DecimalDigits& value, char letter)
{
    std::string text{value.digits[0]};
    if (value.digits.size() > 1) {
        text += '.';
        text.append(value.digits, 1);
    }
    const int power = value.exponent + static_cast<int>(value.digits.size()) - 1;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "%c%c%02d", letter, power < 0 ? '-' : '+', std::abs(power));
    return text + exponent;
}

// The text form of a real written in the given style.
Text realText(double value, RealStyle style)
{
    // A stored real never holds an infinity or a NaN: arithmetic beyond the
    // range fails before it is stored. Should one arrive, it is out of range.
    if (!std::isfinite(value)) {
        raiseFailure(ErrorCode::overflow);
    }
    const char sign = value < 0 ? '-' : ' ';
    if (value == 0) {
        return Text{sign} + "0";
    }
    DecimalDigits decimal = leadingDigits(std::fabs(value), style.exactDigits);
    roundToKeptDigits(decimal, style.keptDigits);
    const int wholeDigits = static_cast<int>(decimal.digits.size()) + decimal.exponent;
    const bool fits = std::abs(decimal.exponent) <= style.keptDigits && wholeDigits <= style.keptDigits;
    return sign + (fits ? fixedNotation(decimal) : exponentNotation(decimal, style.exponentLetter));
}

// The text form of an integer of any width.
Text integerText(std::int64_t value)
{
    // The magnitude is taken unsigned so that the most negative value has one.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::array<char, 21> digits; // a sign and the 20 digits of the largest magnitude
    digits[0] = value < 0 ? '-' : ' ';
    char* end = std::to_chars(digits.data() + 1, digits.data() + digits.size(), magnitude).ptr;
    return Text(digits.data(), end);
}

} // namespace

Text numberText(std::int16_t value)
{
    return integerText(value);
}

Text numberText(std::int32_t value)
{
    return integerText(value);
}

Text numberText(std::int64_t value)
{
    return integerText(value);
}

Text numberText(float value)
{
    // A single converts to a double exactly, so its exact expansion is kept.
    return realText(value, singleStyle);
}

Text numberText(double value)
{
    return realText(value, doubleStyle);
}

Text printedForm(std::int16_t value)
{
    return numberText(value) + " ";
}

Text printedForm(std::int32_t value)
{
    return numberText(value) + " ";
}

Text printedForm(std::int64_t value)
{
    return numberText(value) + " ";
}

Text printedForm(float value)
{
    return numberText(value) + " ";
}
